// A byte-block part: its own copy of the caller's bytes.
#pragma once

#include "form/FormDataEncoderProperty.h"

namespace lumetra::net {

class CLumetraFormDataEncoderBinaryProperty final : public CLumetraFormDataEncoderProperty {
public:
    // The base class is initialised before bytes_, so bytes.size() is read while the parameter
    // still holds the data, and the length recorded for the part matches the block that is stored.
    CLumetraFormDataEncoderBinaryProperty(std::string name, std::string bytes, std::string mimeType)
        : CLumetraFormDataEncoderProperty(std::move(name), std::move(mimeType), bytes.size()),
          bytes_(std::move(bytes)) {}

protected:
    std::string BuildHeader() const override;
    HRESULT ReadContentAt(std::uint64_t offset, char* destination, std::size_t size) override;

private:
    std::string bytes_;
};

} // namespace lumetra::net

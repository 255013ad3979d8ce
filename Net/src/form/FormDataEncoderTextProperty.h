// A text part: the value's UTF-8 bytes, sent as text/plain.
#pragma once

#include "form/FormDataEncoderProperty.h"

namespace lumetra::net {

class CLumetraFormDataEncoderTextProperty final : public CLumetraFormDataEncoderProperty {
public:
    CLumetraFormDataEncoderTextProperty(std::string name, std::string value)
        : CLumetraFormDataEncoderProperty(std::move(name), {}, value.size()),
          value_(std::move(value)) {}

protected:
    std::string BuildHeader() const override;
    HRESULT ReadContentAt(std::uint64_t offset, char* destination, std::size_t size) override;

private:
    std::string value_;
};

} // namespace lumetra::net

// A stream part: the content of a caller's stream from its start, either
// copied when the part is made or read live while the body is read.
#pragma once

#include "form/FormDataEncoderProperty.h"
#include "lumetra/Stream.h"

#include <memory>

namespace lumetra::net {

class CLumetraFormDataEncoderStreamProperty final : public CLumetraFormDataEncoderProperty {
public:
    // Copying reads the whole stream now, into memory; without it the part
    // records the stream's present size and reads it later. The caller's
    // stream position is left where it was either way. Fails with the error
    // information set.
    static HRESULT Create(std::string name, IStream* stream, std::string mimeType, bool copy,
                          std::unique_ptr<CLumetraFormDataEncoderProperty>* part);

protected:
    std::string BuildHeader() const override;
    HRESULT ReadContentAt(std::uint64_t offset, char* destination, std::size_t size) override;

private:
    CLumetraFormDataEncoderStreamProperty(std::string name, ComPtr<IStream> stream,
                                          std::string mimeType, std::uint64_t length)
        : CLumetraFormDataEncoderProperty(std::move(name), std::move(mimeType), length),
          stream_(std::move(stream)) {}

    static HRESULT CopyToMemory(IStream* stream, ComPtr<IStream>* copy, std::uint64_t* length);

    ComPtr<IStream> stream_;
};

} // namespace lumetra::net

/*
 * Keeps the two read positions of a part, one in its header and one in its content, so that both
 * can be delivered across reads of any size. Derived classes supply only the header text and the
 * bytes at a given offset.
 */
#include "form/FormDataEncoderProperty.h"

#include <algorithm>
#include <cstring>

namespace lumetra::net {

const std::string& CLumetraFormDataEncoderProperty::header() {
    if (!headerBuilt_) {
        header_ = BuildHeader();
        headerBuilt_ = true;
    }
    return header_;
}

std::size_t CLumetraFormDataEncoderProperty::ReadHeader(char* destination, std::size_t size) {
    const std::string& text = header();
    // A 100-byte header read with 64-byte buffers gives 64, then 36, then 0.
    std::size_t n = std::min(size, text.size() - headerOffset_);
    std::memcpy(destination, text.data() + headerOffset_, n);
    headerOffset_ += n;
    return n;
}

HRESULT CLumetraFormDataEncoderProperty::ReadContent(char* destination, std::size_t size,
                                                     std::size_t* delivered) {
    *delivered = 0;
    // The minimum is taken in 64 bits, and the cast then loses nothing because the result is at
    // most size.
    std::size_t n =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, contentLength_ - contentOffset_));
    if (n == 0)
        return S_OK;
    HRESULT hr = ReadContentAt(contentOffset_, destination, n);
    if (Failed(hr))
        return hr;
    // Moved only after success, which is what makes a failed read repeatable.
    contentOffset_ += n;
    *delivered = n;
    return S_OK;
}

std::string CLumetraFormDataEncoderProperty::MakeHeader(const std::string& extra,
                                                        const std::string& contentType) const {
    return "\r\nContent-Disposition: form-data; name=\"" + name_ + "\"" + extra + "\r\n" +
           "Content-Type: " + contentType + "\r\n\r\n";
}

std::string CLumetraFormDataEncoderProperty::ContentTypeOrDefault() const {
    return mimeType_.empty() ? "application/octet-stream" : mimeType_;
}

} // namespace lumetra::net

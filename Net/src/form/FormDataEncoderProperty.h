// One part of a form-data body: its header, built on first need, and its
// content, delivered in order from where the last read stopped.
#pragma once

#include "lumetra/Status.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace lumetra::net {

class CLumetraFormDataEncoderProperty {
public:
    virtual ~CLumetraFormDataEncoderProperty() = default;
    CLumetraFormDataEncoderProperty(const CLumetraFormDataEncoderProperty&) = delete;
    CLumetraFormDataEncoderProperty& operator=(const CLumetraFormDataEncoderProperty&) = delete;

    const std::string& name() const { return name_; }
    const std::string& mimeType() const { return mimeType_; }
    std::uint64_t contentLength() const { return contentLength_; }

    const std::string& header();
    bool headerDelivered() const { return headerBuilt_ && headerOffset_ == header_.size(); }
    bool contentDelivered() const { return contentOffset_ == contentLength_; }

    // Copies up to `size` bytes of the header; returns the count.
    std::size_t ReadHeader(char* destination, std::size_t size);
    // Copies up to `size` bytes of the content. On failure nothing counts as
    // delivered and the next call tries the same bytes again.
    HRESULT ReadContent(char* destination, std::size_t size, std::size_t* delivered);

protected:
    CLumetraFormDataEncoderProperty(std::string name, std::string mimeType,
                                    std::uint64_t contentLength)
        : name_(std::move(name)), mimeType_(std::move(mimeType)), contentLength_(contentLength) {}

    virtual std::string BuildHeader() const = 0;
    // Fills exactly `size` content bytes starting at `offset`, or fails with
    // the error information set.
    virtual HRESULT ReadContentAt(std::uint64_t offset, char* destination, std::size_t size) = 0;

    // "\r\nContent-Disposition: form-data; name=\"NAME\"" plus `extra`, then
    // the content type line and the empty line.
    std::string MakeHeader(const std::string& extra, const std::string& contentType) const;
    // The MIME type, or application/octet-stream when none was given.
    std::string ContentTypeOrDefault() const;

private:
    std::string name_;
    std::string mimeType_;
    std::uint64_t contentLength_;
    std::string header_;
    bool headerBuilt_ = false;
    std::size_t headerOffset_ = 0;
    std::uint64_t contentOffset_ = 0;
};

} // namespace lumetra::net

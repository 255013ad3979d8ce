/*
 * Turns a list of parts into one multipart body and hands it out in whatever sizes the caller asks
 * for. Append measures a part against the body limit before taking it, and the first Read closes
 * the list to further parts until Reset. From then on piece_, partIndex_ and pieceOffset_ mark the
 * place reached, while each part tracks its own header and content. Step works on one piece at a
 * time and moves to the next when that piece is used up.
 */
#include "form/FormDataEncoderPropertyList.h"

#include "form/FormDataErrors.h"
#include "lumetra/Guid.h"
#include "lumetra/net/LumetraFormData.h"

#include <algorithm>
#include <cstring>

namespace lumetra::net {

namespace {

const std::string kLineEnd = "\r\n";
const std::string kClosingTail = "--\r\n";

} // namespace

std::string CLumetraFormDataEncoderPropertyList::NewBoundary() {
    std::string guid;
    try {
        guid = GuidToString(NewGuid());
    } catch (...) {
    }
    // 38 is 32 digits, 4 hyphens and 2 braces. After an exception guid is still empty, so it takes
    // the fallback too, which gives the boundary "-377183CE-".
    if (guid.size() != 38)
        guid = kFallbackGuid;
    std::string boundary = guid.substr(0, 10);
    boundary[0] = '-';
    return boundary;
}

// delimiter_ is built from the member, as the parameter has been moved from by then; this relies
// on boundary_ being declared before delimiter_.
CLumetraFormDataEncoderPropertyList::CLumetraFormDataEncoderPropertyList(std::string boundary)
    : boundary_(std::move(boundary)), delimiter_("--" + boundary_) {
}

void CLumetraFormDataEncoderPropertyList::Reset() {
    parts_.clear();
    streamingStarted_ = false;
    piece_ = Piece::Delimiter;
    partIndex_ = 0;
    pieceOffset_ = 0;
}

HRESULT
CLumetraFormDataEncoderPropertyList::Append(std::unique_ptr<CLumetraFormDataEncoderProperty> part,
                                            int tooLargeMessage) {
    if (streamingStarted_)
        return FormDataError(MSG_FORM_STREAMING_STARTED, E_FAIL);
    // The part's own length is tested first because a huge 64-bit length could wrap the sum below
    // to a small number and pass.
    if (part->contentLength() > kMaxBodyLength ||
        ContentLength() + PartLength(*part) > kMaxBodyLength)
        return FormDataError(tooLargeMessage, E_FORMDATA_TOO_LARGE);
    parts_.push_back(std::move(part));
    return S_OK;
}

std::uint64_t
CLumetraFormDataEncoderPropertyList::PartLength(CLumetraFormDataEncoderProperty& part) {
    // Calling header() builds and keeps the header, so the length counted here is that of the very
    // text sent later.
    return delimiter_.size() + kLineEnd.size() + part.header().size() + part.contentLength();
}

std::uint64_t CLumetraFormDataEncoderPropertyList::ContentLength() {
    // With no parts and a 10-character boundary this is 12 + 4 = 16 bytes.
    std::uint64_t length = delimiter_.size() + kClosingTail.size();
    for (auto& part : parts_)
        length += PartLength(*part);
    return length;
}

HRESULT CLumetraFormDataEncoderPropertyList::Read(char* destination, std::size_t size,
                                                  std::size_t* delivered) {
    *delivered = 0;
    if (!streamingStarted_) {
        // Set even when size is 0, so an empty read also ends appending.
        streamingStarted_ = true;
        piece_ = Piece::Delimiter;
        partIndex_ = 0;
        pieceOffset_ = 0;
    }
    if (piece_ == Piece::End)
        return FormDataError(MSG_FORM_NO_MORE_DATA, E_FAIL);
    // A step may move no bytes, as with empty content, but it then changes piece_, so the loop
    // still advances.
    while (*delivered < size && piece_ != Piece::End) {
        std::size_t moved = 0;
        HRESULT hr =
            Step(destination + *delivered, std::min(size - *delivered, kStepBytes), &moved);
        *delivered += moved;
        if (Failed(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CLumetraFormDataEncoderPropertyList::Step(char* destination, std::size_t size,
                                                  std::size_t* moved) {
    *moved = 0;
    switch (piece_) {
    case Piece::Delimiter:
        if (CopyFixed(delimiter_, destination, size, moved))
            piece_ = partIndex_ < parts_.size() ? Piece::Header : Piece::Closing;
        return S_OK;
    case Piece::Header: {
        CLumetraFormDataEncoderProperty& part = *parts_[partIndex_];
        *moved = part.ReadHeader(destination, size);
        if (part.headerDelivered())
            piece_ = Piece::Content;
        return S_OK;
    }
    case Piece::Content: {
        CLumetraFormDataEncoderProperty& part = *parts_[partIndex_];
        HRESULT hr = part.ReadContent(destination, size, moved);
        // piece_ stays at Content, so the next Read resumes with the bytes that failed.
        if (Failed(hr))
            return hr;
        if (part.contentDelivered())
            piece_ = Piece::PartEnd;
        return S_OK;
    }
    case Piece::PartEnd:
        if (CopyFixed(kLineEnd, destination, size, moved)) {
            ++partIndex_;
            piece_ = Piece::Delimiter;
        }
        return S_OK;
    case Piece::Closing:
        if (CopyFixed(kClosingTail, destination, size, moved))
            piece_ = Piece::End;
        return S_OK;
    case Piece::End:
        return S_OK;
    }
    return S_OK;
}

bool CLumetraFormDataEncoderPropertyList::CopyFixed(const std::string& text, char* destination,
                                                    std::size_t size, std::size_t* moved) {
    std::size_t n = std::min(size, text.size() - pieceOffset_);
    std::memcpy(destination, text.data() + pieceOffset_, n);
    pieceOffset_ += n;
    *moved = n;
    if (pieceOffset_ < text.size())
        return false;
    // Cleared for the next fixed text, since the delimiter, line end and closing tail share this
    // offset.
    pieceOffset_ = 0;
    return true;
}

} // namespace lumetra::net

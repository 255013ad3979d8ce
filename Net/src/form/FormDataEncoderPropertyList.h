// The state of one form-data body: its boundary, its parts in append order,
// and how far the body has been read.
//
// Body layout, with D the delimiter ("--" and the boundary): for each part
// D, the part's header (which starts with CR LF and ends with an empty line),
// its content and CR LF; then D and "--\r\n".
#pragma once

#include "form/FormDataEncoderProperty.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::net {

class CLumetraFormDataEncoderPropertyList {
public:
    // The most bytes one Read moves in a single step, from a part or a file.
    static constexpr std::size_t kStepBytes = 0x80000;
    // The longest body: ContentLength is a signed 32-bit count.
    static constexpr std::uint64_t kMaxBodyLength = 0x7FFFFFFF;
    static constexpr const char* kFallbackGuid = "{377183CE-C7CD-4505-B7C3-AA9CC35BE4F7}";

    // A hyphen, the first 8 hexadecimal digits of a new random GUID and a hyphen.
    static std::string NewBoundary();

    explicit CLumetraFormDataEncoderPropertyList(std::string boundary);

    const std::string& boundary() const { return boundary_; }
    std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }
    bool streamingStarted() const { return streamingStarted_; }
    bool finished() const { return piece_ == Piece::End; }
    std::size_t size() const { return parts_.size(); }

    // Drops every part and rewinds; the boundary stays.
    void Reset();
    // Adds a part at the end. A part that would make the body longer than
    // kMaxBodyLength is refused with E_FORMDATA_TOO_LARGE and `tooLargeMessage`.
    HRESULT Append(std::unique_ptr<CLumetraFormDataEncoderProperty> part, int tooLargeMessage);
    std::uint64_t ContentLength();

    // Delivers the next bytes of the body, up to `size`. The first call
    // starts streaming; a call when nothing remains fails with 16402. On a
    // failure `delivered` still counts what was copied before it.
    HRESULT Read(char* destination, std::size_t size, std::size_t* delivered);

private:
    enum class Piece { Delimiter, Header, Content, PartEnd, Closing, End };

    // Moves at most `size` bytes (or just to the next piece); returns the count in `moved`.
    HRESULT Step(char* destination, std::size_t size, std::size_t* moved);
    // Copies from a fixed text at the piece offset; true when the text is used up.
    bool CopyFixed(const std::string& text, char* destination, std::size_t size,
                   std::size_t* moved);
    std::uint64_t PartLength(CLumetraFormDataEncoderProperty& part);

    std::string boundary_;
    std::string delimiter_;
    std::vector<std::unique_ptr<CLumetraFormDataEncoderProperty>> parts_;
    bool streamingStarted_ = false;
    Piece piece_ = Piece::Delimiter;
    std::size_t partIndex_ = 0;
    std::size_t pieceOffset_ = 0;
};

} // namespace lumetra::net

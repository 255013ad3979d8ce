/*
 * Strips the framing from a chunked HTTP body that arrives in pieces of any size. feed() copies
 * chunk data straight to the output and gathers the rest in line_, which is handled by state once
 * its CRLF is in. The states run Size, Data, DataEnd and back to Size, until a chunk of size 0
 * leads to Trailer and an empty line there to Done. All progress lives in members, so a piece may
 * end anywhere, even between CR and LF.
 */
#include "ChunkedDecoder.h"

#include "HttpText.h"

#include <algorithm>

namespace lumetra::lab {

namespace {

constexpr std::size_t kMaxSizeLine = 4096;
constexpr std::size_t kMaxTrailerBytes = 64 * 1024;

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

// Returns how many bytes it used. That is less than the input when the body ends or fails inside
// it; after Done, the remaining bytes belong to whatever follows the body.
std::size_t ChunkedDecoder::feed(std::string_view input, std::string* out) {
    std::size_t used = 0;
    while (used < input.size() && state_ != State::Done && state_ != State::Failed) {
        if (state_ == State::Data) {
            std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(chunkLeft_, input.size() - used));
            out->append(input.substr(used, n));
            used += n;
            chunkLeft_ -= n;
            if (chunkLeft_ == 0) {
                state_ = State::DataEnd;
            }
            continue;
        }
        std::size_t limit = state_ == State::Trailer ? kMaxTrailerBytes : kMaxSizeLine;
        bool ok = takeLineChar(input[used++], limit);
        if (!ok || !lineComplete_) {
            continue;
        }
        switch (state_) {
        case State::Size:
            onSizeLine();
            break;
        case State::DataEnd:
            onDataEnd();
            break;
        case State::Trailer:
            onTrailerLine();
            break;
        default:
            break;
        }
        line_.clear();
        lineComplete_ = false;
    }
    return used;
}

// Collects one CRLF-ended line into line_ (without the CRLF); false after a syntax error.
bool ChunkedDecoder::takeLineChar(char c, std::size_t limit) {
    if (c == '\n') {
        if (line_.empty() || line_.back() != '\r') {
            fail("bare LF in chunked framing");
            return false;
        }
        line_.pop_back();
        lineComplete_ = true;
        return true;
    }
    // For trailers the limit also covers all their lines together, as trailerBytes_ keeps counting
    // from one line to the next.
    if (line_.size() >= limit || (state_ == State::Trailer && trailerBytes_ >= limit)) {
        fail("chunked framing line too long");
        return false;
    }
    // An LF has returned above, so this character follows a CR without being the LF it needs.
    if (!line_.empty() && line_.back() == '\r') {
        fail("bare CR in chunked framing");
        return false;
    }
    line_.push_back(c);
    if (state_ == State::Trailer) {
        ++trailerBytes_;
    }
    return true;
}

void ChunkedDecoder::onSizeLine() {
    std::uint64_t size = 0;
    std::size_t digits = 0;
    while (digits < line_.size() && HexValue(line_[digits]) >= 0) {
        // Sixteen hex digits fill 64 bits exactly, so a seventeenth is refused before it can
        // overflow, even after leading zeros.
        if (digits == 16) {
            return fail("chunk size too large");
        }
        size = size * 16 + static_cast<std::uint64_t>(HexValue(line_[digits]));
        ++digits;
    }
    // An extension after ';' is accepted and ignored: "1a;x=y" gives 1 * 16 + 10 = 26 bytes.
    std::string_view rest = http::TrimBlanks(std::string_view(line_).substr(digits));
    if (digits == 0 || (!rest.empty() && rest.front() != ';')) {
        return fail("bad chunk size line");
    }
    chunkLeft_ = size;
    state_ = size == 0 ? State::Trailer : State::Data;
}

void ChunkedDecoder::onDataEnd() {
    // Only the CRLF may follow the data. With size 5 and "helloX", the X ends up in line_ and
    // fails here.
    if (!line_.empty()) {
        return fail("chunk data longer than its size");
    }
    state_ = State::Size;
}

void ChunkedDecoder::onTrailerLine() {
    if (line_.empty()) {
        state_ = State::Done;
        return;
    }
    std::size_t colon = line_.find(':');
    std::string_view name = std::string_view(line_).substr(0, colon);
    if (colon == std::string::npos || !http::IsToken(name)) {
        return fail("bad trailer field");
    }
    std::string_view value = http::TrimBlanks(std::string_view(line_).substr(colon + 1));
    trailers_.push_back({std::string(name), std::string(value)});
}

void ChunkedDecoder::fail(std::string why) {
    state_ = State::Failed;
    error_ = std::move(why);
}

} // namespace lumetra::lab

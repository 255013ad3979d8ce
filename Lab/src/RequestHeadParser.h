// Reads the head of an HTTP/1.x request: request line, header fields and how the body is framed.
#pragma once

#include "lumetra/lab/RecordedRequest.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab {

// How the body of a request is delimited, and what happens to the connection afterwards.
struct RequestFraming {
    enum class Body { None, Length, Chunked };
    Body body = Body::None;
    std::uint64_t length = 0; // Body::Length only
    bool keepAlive = true;
    bool expectContinue = false;
};

// Why a head was refused: the status to answer with, and a line for the answer's body.
struct HeadError {
    int status = 400;
    std::string reason;
    std::string detail;
};

class RequestHeadParser {
public:
    // `head` is the request line and the header lines, each ended by CRLF except the last,
    // i.e. everything before the CRLF CRLF that ends the head. Fills `request` (method, target,
    // version, headers, chunked) and `framing`; returns the error when the head is malformed.
    static std::optional<HeadError> Parse(std::string_view head, RecordedRequest* request,
                                          RequestFraming* framing);
    // HTTP/1.1 asks for exactly one Host header, HTTP/1.0 for at most one: a request that may
    // be meant for another host is refused with 400.
    static std::optional<HeadError> CheckHost(const RecordedRequest& request);
};

} // namespace lumetra::lab

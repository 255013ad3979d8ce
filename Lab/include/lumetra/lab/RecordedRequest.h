// A request as the raw server received it.
#pragma once

#include "lumetra/lab/Header.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab {

struct RecordedRequest {
    std::string method;           // as sent, e.g. "GET"
    std::string target;           // raw request target: not decoded, query string included
    std::string version;          // "HTTP/1.1" or "HTTP/1.0"
    std::vector<Header> headers;  // in the order received, names in their original case
    std::vector<Header> trailers; // trailer fields after a chunked body
    std::string body;             // body bytes, chunked framing removed
    std::uint64_t bodySize = 0;   // body bytes received, also those not kept in `body`
    bool bodyTruncated = false;   // `body` holds fewer than `bodySize` bytes (memory limit, sink)
    bool chunked = false;         // the body came with Transfer-Encoding: chunked
    bool tls = false;             // the connection was TLS (https)
    bool complete = false;        // the whole body arrived; false when the connection ended
                                  // (or was dropped on purpose) in the middle of the body
    std::string peer;             // the client's address, "127.0.0.1"
    std::uint64_t connection = 0; // serial number of the connection, from 1: requests that
                                  // share a number came over one kept-alive connection

    // Value of the first header with this name, compared without regard to case.
    std::optional<std::string> header(std::string_view name) const;
    // Every header with this name, in the order received.
    std::vector<std::string> headerValues(std::string_view name) const;
    // The target up to the '?', still encoded.
    std::string path() const;
    // The target after the first '?', still encoded; empty when there is none.
    std::string query() const;
};

} // namespace lumetra::lab

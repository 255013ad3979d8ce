// What the raw server answers to one request, as the test's handler scripted it.
#pragma once

#include "lumetra/lab/BodyFile.h"
#include "lumetra/lab/Header.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetra::lab {

struct Response {
    int status = 200;
    // Sent as given; an empty reason gives the status line "HTTP/1.1 204 " (nothing after the
    // space).
    std::string reason = "OK";
    // Sent as given and in this order. The server adds Content-Length (the length of the
    // whole body) unless a Content-Length is among these; statuses 1xx, 204 and 304 get neither
    // Content-Length nor body.
    std::vector<Header> headers;
    std::string body;
    // The body goes out this many times in a row: a 200 MB answer needs no 200 MB string.
    std::uint64_t bodyRepeat = 1;
    // The body continues with this file, read piece by piece as the client takes it. A file
    // that ends before the size it had when opened ends the connection there.
    std::shared_ptr<BodyFile> file;
    // Waited before anything is sent.
    std::chrono::milliseconds delay{0};
    // The connection is closed once this many bytes of the response (status line, headers and
    // body together) were written; 0 closes it without any answer.
    std::optional<std::uint64_t> dropAfterBytes;
    // The body goes out one byte at a time, this long apart (the status line and headers at
    // once): a peer that drips its answer.
    std::chrono::milliseconds dripInterval{0};
    // The server keeps the connection open and silent until the client closes it or the server
    // stops.
    bool neverAnswer = false;

    // 200 OK with Content-Type: text/xml; charset=utf-8.
    static Response xml(std::string body);
    // A status with a plain-text body.
    static Response text(int status, std::string reason, std::string body = {});
};

} // namespace lumetra::lab

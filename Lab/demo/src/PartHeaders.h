// The header block of one part of a multipart/form-data body.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumetra::lab::demo {

struct PartHeaders {
    std::string name; // Content-Disposition name
    bool hasFileName = false;
    std::string fileName;    // decoded for display; may be empty even with hasFileName
    std::string contentType; // empty when not given

    // Parses "Name: value" lines separated by CR LF. False when a line is not a header, when
    // Content-Disposition is missing or not form-data, or when it names no part.
    static bool Parse(std::string_view block, PartHeaders* headers);
};

// The boundary of a "multipart/form-data; boundary=..." content type, or nothing.
std::optional<std::string> MultipartBoundary(std::string_view contentType);

// A file name as clients send it: plain, quoted, or a MIME encoded word ("=?UTF-8?B?...?=",
// also without the leading "="), whose bytes may be UTF-8 or UTF-16LE. Gives the last
// segment of the path as UTF-8, or empty text when it cannot be read.
std::string DecodeFileName(std::string_view raw);

} // namespace lumetra::lab::demo

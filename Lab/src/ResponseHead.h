// The status line and header block of a scripted response.
#pragma once

#include "lumetra/lab/Response.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lumetra::lab {

struct ResponseHead {
    std::string text; // status line, headers, empty line
    bool hasBody = false;

    // Length of the whole body (body times bodyRepeat, then the file), or nothing when it does not
    // fit in 64 bits.
    static std::optional<std::uint64_t> BodyLength(const Response& response);
    // `headRequest`: the answer to HEAD announces the body's length but carries no body.
    // Requires BodyLength(response) to have a value.
    static ResponseHead Build(const Response& response, bool headRequest);
};

} // namespace lumetra::lab

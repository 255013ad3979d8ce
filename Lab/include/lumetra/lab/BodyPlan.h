// How the raw server takes in the body of one request; chosen when its headers have arrived.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace lumetra::lab {

struct BodyPlan {
    // Close the connection once this many body bytes (after chunked decoding) arrived, without
    // an answer; 0 closes it right after the headers. The request is recorded as it stands,
    // with `complete` false unless the whole body was in.
    std::optional<std::uint64_t> dropAfterBodyBytes;
    // Receives the body piece by piece instead of the request's `body`, which then stays
    // empty. Called on the server's I/O thread: keep it quick (append to a file, count).
    std::function<void(std::string_view)> sink;
};

} // namespace lumetra::lab

// An image file that arrived at the demo lab's image server.
#pragma once

#include <cstdint>
#include <string>

namespace lumetra::lab {

struct StoredUpload {
    std::string imgId;        // the name the image server gave the file
    std::string path;         // where the lab keeps it
    std::uint64_t size = 0;   // bytes
    std::string originalName; // the file name the client sent, when it could be read
};

} // namespace lumetra::lab

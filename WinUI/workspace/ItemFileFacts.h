// What the list shows of an item's file, read from its image once when the
// item is made: the image's answers do not change while it is in the order.
#pragma once

#include <cstdint>
#include <lumetra/Date.h>
#include <string>

namespace orbisend {

struct ItemFileFacts {
    std::string displayName; // file name without folder
    std::string displayType; // the type's description
    std::uint64_t fileSize = 0;
    std::string cameraModel;            // empty when none
    lumetra::DATE datePictureTaken = 0; // not positive when unknown
};

} // namespace orbisend

// A picture that is fetched into the working folder before it becomes an
// item (a photo on a camera): the fetch makes the working copy, as a copy
// from a memory card would be made, on the adder's copy thread, one at a
// time in the order given.
#pragma once

#include "WorkingCopy.h"

#include <atomic>
#include <functional>
#include <string>

namespace orbisend {

struct FetchedFile {
    using Fetch = std::function<WorkingCopyResult(const std::atomic<bool>* abort)>;

    // What the lists name as the user's file ("camera:Model/DCIM/IMG_1.JPG").
    std::string originalPath;
    // Blocks until the copy is complete, failed, or `abort` was set; an
    // aborted result stops the whole add.
    Fetch fetch;
};

} // namespace orbisend

// Every photo of an order opened, decoded and measured at once, on the
// usable cores, before the order is planned: one after the other, the
// decodes of a large order take longer than all the rest of it.
#pragma once

#include "lumetra/Status.h"
#include "orbisend/ordering/PhotoPlan.h"

#include <string>
#include <vector>

namespace orbisend {

struct PhotoProbe {
    bool good = false;                    // opened, decoded and turned
    lumetra::ULONG width = 0, height = 0; // of the turned photo
};

// One probe a photo, in order. A photo that is not a regular file is not
// opened (a pipe would never end). A photo that is not good is planned again
// on the caller's thread, where its failure explains itself.
std::vector<PhotoProbe> ProbePhotos(const std::vector<PhotoChoice>& choices);

} // namespace orbisend

// Decoding thumbnails is background work: on a machine with few cores the
// GUI thread must win the processor over it, or scrolling stutters while
// the pictures load. Linux gives each thread its own nice value.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

namespace orbisend {

inline constexpr int kBackgroundNice = 10;

// Lowers the calling thread's priority; failing leaves it as it was.
inline void LowerThisThreadsPriority() {
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kBackgroundNice);
}

} // namespace orbisend

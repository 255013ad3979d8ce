// A disk with no room beyond `bytes` in any file, as the kernel shows it to a writer: this
// process's file size limit, with SIGXFSZ ignored as the programs ignore it, so that a write
// past it fails with EFBIG. Held for a scope; the limit before comes back at its end.
#pragma once

#include "orbisend/ordering/WriteErrors.h"

#include <sys/resource.h>

class NoRoomOnDisk {
public:
    explicit NoRoomOnDisk(rlim_t bytes) {
        orbisend::IgnoreFileSizeSignal();
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~NoRoomOnDisk() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    NoRoomOnDisk(const NoRoomOnDisk&) = delete;
    NoRoomOnDisk& operator=(const NoRoomOnDisk&) = delete;

private:
    rlimit saved_{};
};

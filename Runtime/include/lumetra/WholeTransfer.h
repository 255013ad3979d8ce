// Reads and writes of a whole buffer on a file descriptor: a short transfer
// is continued and an interrupted one tried again.
#pragma once

#include <cerrno>
#include <cstddef>
#include <sys/types.h>

namespace lumetra {

// Calls `step(done, left)`, a read or write of the `left` bytes after the
// first `done` answering as ::read does, until `count` bytes have moved.
// False on an error or an early end of file.
template <class Step> bool TransferWhole(std::size_t count, Step&& step) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace lumetra

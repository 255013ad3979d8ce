#include "orbisend/ordering/WriteErrors.h"

#include <cerrno>
#include <csignal>

namespace orbisend {

void IgnoreFileSizeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool IsNoRoomError(int error) {
    return error == ENOSPC || error == EFBIG || error == EDQUOT;
}

} // namespace orbisend

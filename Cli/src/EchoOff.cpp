#include "EchoOff.h"

namespace lumetra::cli {

namespace {

// What the signal handler restores; one secret is typed at a time.
int g_fd = -1;
termios g_saved{};

extern "C" void RestoreEchoAndEnd(int number) {
    tcsetattr(g_fd, TCSANOW, &g_saved);
    std::signal(number, SIG_DFL);
    // Delivered, with its default action, once this handler returns.
    std::raise(number);
}

} // namespace

EchoOff::EchoOff(int fd) {
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return;
    g_fd = fd;
    g_saved = saved;
    struct sigaction restore = {};
    restore.sa_handler = RestoreEchoAndEnd;
    sigemptyset(&restore.sa_mask);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &restore, &previous_[i]);
    termios quiet = saved;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    // Type-ahead from before the prompt is dropped: it was typed where it could be seen.
    tcsetattr(fd, TCSAFLUSH, &quiet);
    active_ = true;
}

EchoOff::~EchoOff() {
    if (!active_)
        return;
    tcsetattr(g_fd, TCSANOW, &g_saved);
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
}

} // namespace lumetra::cli

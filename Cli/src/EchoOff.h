// The terminal's echo off while a secret is typed, and on again however the typing ends: at
// the end of the scope, or at Ctrl-C, a kill or a closed terminal, after which the signal's
// own action (the end of the program) follows. A shell left without echo would hide
// everything typed next.
#pragma once

#include <csignal>
#include <iterator>
#include <termios.h>

namespace lumetra::cli {

class EchoOff {
public:
    // Does nothing when `fd` is no terminal.
    explicit EchoOff(int fd);
    ~EchoOff();
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

    bool active_ = false;
    struct sigaction previous_[std::size(kSignals)] = {};
};

} // namespace lumetra::cli

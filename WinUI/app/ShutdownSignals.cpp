/*
 * Carries a termination signal out of the handler through a pipe: the handler writes one byte, and
 * the notifier's slot empties the pipe and emits Requested from the event loop.
 */
#include "app/ShutdownSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace orbisend {

namespace {

volatile std::sig_atomic_t writeEnd = -1;
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnShutdownSignal(int) {
    const int fd = writeEnd;
    // A full pipe makes the write fail at once, which loses nothing: the bytes already waiting
    // wake the notifier.
    if (fd >= 0) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
    }
}

} // namespace

ShutdownSignals::ShutdownSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    read_.Reset(fds[0]);
    write_.Reset(fds[1]);
    writeEnd = write_.Get();
    notifier_ = std::make_unique<QSocketNotifier>(read_.Get(), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(read_.Get(), buffer, sizeof buffer) > 0) {
        }
        emit Requested();
    });
    // Handlers go in only once writeEnd and the notifier are ready; without a pipe the signals
    // keep their previous action.
    struct sigaction action = {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
    writeEnd = -1;
}

} // namespace orbisend

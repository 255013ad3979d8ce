#include "update/SetupStart.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace orbisend {

namespace {

// In the forked child: only calls that are safe after fork.
[[noreturn]] void Fail(int report) {
    const int error = errno;
    [[maybe_unused]] ssize_t n = ::write(report, &error, sizeof error);
    ::_exit(127);
}

} // namespace

int StartSetupFromFile(int fd) {
    if (fd < 0)
        return EBADF;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t setup = ::fork();
        if (setup != 0)
            ::_exit(setup < 0 ? 1 : 0);
        struct sigaction normal = {};
        normal.sa_handler = SIG_DFL;
        ::sigaction(SIGPIPE, &normal, nullptr);
        // Without close-on-exec: the interpreter of a script opens it again
        // through /dev/fd.
        const int file = ::dup(fd);
        if (file < 0)
            Fail(report[1]);
        char name[] = "orbisend-setup";
        char* arguments[] = {name, nullptr};
        ::fexecve(file, arguments, environ);
        Fail(report[1]);
    }
    const int forkError = child < 0 ? errno : 0;
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return forkError;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The write end closes when the set-up's program replaces the child:
    // nothing to read means it runs.
    int error = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &error, sizeof error);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof error))
        return error != 0 ? error : ECHILD;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ECHILD;
    return 0;
}

} // namespace orbisend

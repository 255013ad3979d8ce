#include "TerminalProgram.h"

#include "ProgramRun.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

TerminalProgram::TerminalProgram(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment) {
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0)
        ExecProgram(program, arguments, environment);
}

TerminalProgram::~TerminalProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (terminal_ >= 0)
        close(terminal_);
}

bool TerminalProgram::readSome(int timeoutMs) {
    if (terminal_ < 0)
        return false;
    pollfd fd{terminal_, POLLIN, 0};
    if (poll(&fd, 1, timeoutMs) <= 0)
        return true;
    char buffer[4096];
    const ssize_t n = read(terminal_, buffer, sizeof buffer);
    // The terminal reads as an error (EIO) once the program and its children are gone.
    if (n <= 0) {
        termios left{};
        echoesAtEnd_ = tcgetattr(terminal_, &left) == 0 && (left.c_lflag & ECHO) != 0;
        close(terminal_);
        terminal_ = -1;
        return false;
    }
    transcript_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool TerminalProgram::waitFor(const std::string& text, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (auto at = transcript_.find(text, seen_); at != std::string::npos) {
            seen_ = at + text.size();
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline || !readSome(100))
            return false;
    }
}

void TerminalProgram::type(const std::string& text) {
    if (terminal_ >= 0) {
        ssize_t ignored = write(terminal_, text.data(), text.size());
        (void)ignored;
    }
}

int TerminalProgram::finish(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline && readSome(100)) {
    }
    const bool late = terminal_ >= 0;
    if (late)
        kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (late)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

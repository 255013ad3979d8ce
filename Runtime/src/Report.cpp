/*
 * Reports errors to a handler set by the host, or to stderr without one, and appends time-stamped
 * lines to a log in the user's state folder. The handler and the log have separate mutexes.
 */
#include "lumetra/Report.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <sys/stat.h>

namespace lumetra {

namespace {
std::mutex g_boxMutex;
ErrorBoxHandler g_boxHandler;
std::mutex g_logMutex;

bool MakeFolders(const std::string& path) {
    for (std::size_t i = 1; i <= path.size(); ++i) {
        // Creates each parent in turn: "/a/b" makes "/a", then "/a/b". Starting at 1 skips the
        // root, and folders that already exist are accepted.
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
                return false;
        }
    }
    return true;
}

std::string StateFolder() {
    // A relative XDG_STATE_HOME is ignored and HOME is used instead.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/Lumetra";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/tmp") + "/.local/state/Lumetra";
}
} // namespace

void SetErrorBoxHandler(ErrorBoxHandler handler) {
    std::lock_guard lock(g_boxMutex);
    g_boxHandler = std::move(handler);
}

void ShowErrorBox(const std::string& text) {
    ErrorBoxHandler handler;
    {
        // Copied under the lock but called outside it, so the handler may call back into these
        // functions.
        std::lock_guard lock(g_boxMutex);
        handler = g_boxHandler;
    }
    if (handler) {
        handler(text);
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
}

std::string LogFilePath() {
    return StateFolder() + "/Lumetra.Net.Log";
}

bool AppendLogLine(const std::string& text) {
    std::lock_guard lock(g_logMutex);
    std::string folder = StateFolder();
    if (!MakeFolders(folder))
        return false;
    std::FILE* f = std::fopen(LogFilePath().c_str(), "ab");
    if (!f)
        return false;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[64] = "";
    asctime_r(&local, stamp);
    std::string when = stamp;
    // asctime_r ends its text with a newline, which would split the log line.
    while (!when.empty() && (when.back() == '\n' || when.back() == '\r'))
        when.pop_back();
    bool ok = std::fprintf(f, "%s : %s\r\n", when.c_str(), text.c_str()) > 0;
    // fclose comes first in the test so that it runs even after a failed write. Buffered data may
    // be written only here, so its result counts too.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

} // namespace lumetra

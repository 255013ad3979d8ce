// The desktop program from process start to its main window shown and to its
// session logged in, against the demo lab on 127.0.0.1 (in this process, on
// its own threads). The program runs for real on the offscreen platform with
// a service chosen on an earlier start, so no dialog shows; it tells when it
// is ready through its developer report (ORBISEND_REPORT_READY). Each run
// ends with SIGTERM, as a desktop session's end would.
//
// Time per iteration is the time to "logged in"; shown_ms is the time to the
// window shown. Target: window shown under 1 s.
#include "app/ReadyReport.h"
#include "settings/FrameSettings.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <lumetra/lab/DemoLab.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const kProgram = ORBISEND_BIN_DIR "/orbisend";

// Per-user folders in a fresh temporary folder, so the real settings stay
// untouched; removed at the end.
class ScratchHome {
public:
    ScratchHome() {
        char pattern[] = "/tmp/window-start-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR",
                                 "XDG_STATE_HOME", "XDG_CACHE_HOME", "HOME"}) {
            fs::path path = root_ / name;
            fs::create_directories(path);
            fs::permissions(path, fs::perms::owner_all, fs::perm_options::replace);
            ::setenv(name, path.c_str(), 1);
        }
    }
    ~ScratchHome() {
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }
    const fs::path& Root() const { return root_; }

private:
    fs::path root_;
};

// The next line of `fd` that starts with `prefix`, or nothing once the
// program closed its output or `timeout` passed.
std::optional<std::string> ReadLine(int fd, std::string& buffer, std::string_view prefix,
                                    Clock::time_point deadline) {
    for (;;) {
        for (auto end = buffer.find('\n'); end != std::string::npos; end = buffer.find('\n')) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            if (line.rfind(prefix, 0) == 0)
                return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, std::size_t(n));
    }
}

void WindowShownAndLoggedIn(benchmark::State& state) {
    ScratchHome home;
    lumetra::lab::DemoLabOptions options;
    options.dataFolder = (home.Root() / "lab").string();
    options.fastPasswordHashing = true;
    lumetra::lab::DemoLab lab(options);
    ::setenv("LUMETRA_ROOT", lab.rootUrl().c_str(), 1);
    ::setenv("LUMETRA_CA_FILE", lab.caFile().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LANG", "C.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv(orbisend::ReadyReport::kVariable, "1", 1);

    orbisend::FrameSettings chosen;
    chosen.userServiceID = 1;
    chosen.userLanguageCode = "ENU";
    chosen.Table().Save(home.Root() / "XDG_CONFIG_HOME/Lumetra/Client/1.0/.Default/ENU");

    double shownMs = 0;
    for (auto _ : state) {
        int out[2];
        if (::pipe(out) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        char* argv[] = {const_cast<char*>(kProgram), const_cast<char*>("-L"),
                        const_cast<char*>("ENU"),    const_cast<char*>("-uid"),
                        const_cast<char*>("demo"),   const_cast<char*>("-pw"),
                        const_cast<char*>("demo"),   nullptr};
        const auto start = Clock::now();
        pid_t pid = 0;
        const int spawned = ::posix_spawn(&pid, kProgram, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            ::close(out[0]);
            state.SkipWithError("cannot start orbisend");
            return;
        }
        std::string buffer;
        const auto deadline = start + std::chrono::seconds(30);
        auto shown = ReadLine(out[0], buffer, "orbisend: shown", deadline);
        const auto shownAt = Clock::now();
        auto ready = ReadLine(out[0], buffer, "orbisend: ready", deadline);
        const auto readyAt = Clock::now();
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(out[0]);
        if (!shown || !ready || *ready != "orbisend: ready loggedin=1") {
            state.SkipWithError("the program did not log in");
            return;
        }
        shownMs += std::chrono::duration<double, std::milli>(shownAt - start).count();
        state.SetIterationTime(std::chrono::duration<double>(readyAt - start).count());
    }
    state.counters["shown_ms"] = benchmark::Counter(shownMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(WindowShownAndLoggedIn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();

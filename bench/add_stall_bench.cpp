// Adding photos while the GUI thread must stay free: the longest gap between
// two ticks of a 10 ms GUI-thread timer while 5,000 photos are added from
// disk, and while camera-sized photos are copied from a card-like folder
// (target: no gap over 50 ms), with the copy's speed beside `cp` of the same
// files in the same run (target: at least 0.8 of it). Products come from the
// demo lab on 127.0.0.1, as in a session.
//
//   ADD_BENCH_DISK_FILES (5000), ADD_BENCH_CARD_FILES (2000) and
//   ADD_BENCH_CARD_SIDE (4256: pictures of 4256 x 3192, about 6 MB) size it;
//   ADD_BENCH_ROUNDS (1) repeats the copy, cp and add taking turns first.
//   ADD_BENCH_NO_STATE=1 leaves the work area's state file out, to weigh it.
#include "CWorkspace.h"
#include "CopyWithCp.h"
#include "LabSession.h"
#include "LinkedPhotoFolder.h"
#include "StallMeter.h"
#include "WorkspaceFakes.h"
#include "settings/AppSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using namespace lumetra::net;
using orbisend::bench::CopyWithCp;
using orbisend::bench::StallMeter;

int Setting(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

const int kDiskFiles = Setting("ADD_BENCH_DISK_FILES", 5000);
const int kCardFiles = Setting("ADD_BENCH_CARD_FILES", 2000);
const int kCardSide = Setting("ADD_BENCH_CARD_SIDE", 4256);
const int kRounds = Setting("ADD_BENCH_ROUNDS", 1);

LabSession& TheSession() {
    static LabSession session;
    return session;
}

// Everything under one folder counts as a memory card.
class CardFolder : public orbisend::IRemovableCheck {
public:
    explicit CardFolder(std::string folder) : folder_(std::move(folder)) {}
    bool IsRemovable(const std::string& path) const override {
        return path == folder_ || path.rfind(folder_ + "/", 0) == 0;
    }

private:
    std::string folder_;
};

struct AddResult {
    int added = 0;
    double seconds = 0;
    qint64 longestStallMs = 0;
    qint64 removeAllMs = 0;
    qint64 longestAtMs = 0;
    int gapsOver50 = 0;
    qint64 longestWorkMs = 0;
};

AddResult Add(const std::string& folder, const orbisend::IRemovableCheck& removable,
              const fs::path& work) {
    orbisend::AppSettings defaults;
    defaults.defaultProductID = 101;
    orbisend::test::FakePrompts prompts;
    orbisend::CWorkspace workspace(&defaults, work, &prompts, &removable);
    workspace.SetConnection(TheSession().connection.Get());
    // As in the program: the work area is written for the next start as it grows.
    if (!qEnvironmentVariableIsSet("ADD_BENCH_NO_STATE"))
        workspace.KeepState();
    AddResult result;
    QElapsedTimer clock;
    clock.start();
    {
        StallMeter meter;
        result.added = workspace.Drop({folder}, Qt::NoModifier);
        // Sync the copies out, as `cp` below is measured with its sync.
        ::sync();
        result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        result.longestStallMs = meter.LongestMs();
        result.longestAtMs = meter.LongestAtMs();
        result.gapsOver50 = meter.GapsOver50Ms();
        result.longestWorkMs = meter.LongestWorkMs();
    }
    // The items go again, all selected, as when the window closes: one
    // stretch of GUI-thread work.
    workspace.SelectAll();
    clock.restart();
    workspace.RemoveAllWithoutQuestion();
    result.removeAllMs = clock.elapsed();
    return result;
}

// The same timer with nothing else to do, for the machine's own share: on a
// machine shared with other work the scheduler alone makes gaps.
void IdleBaseline(benchmark::State& state) {
    for (auto _ : state) {
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        state.counters["longest_stall_ms"] = static_cast<double>(meter.LongestMs());
        state.counters["longest_gui_work_ms"] = static_cast<double>(meter.LongestWorkMs());
    }
}

void AddFromDisk(benchmark::State& state) {
    const QString folder =
        QDir::tempPath() + QStringLiteral("/orbisend-bench-add-%1").arg(kDiskFiles);
    orbisend::bench::MakeLinkedPhotoFolder({folder, kDiskFiles, 16, QSize(1600, 1200), 7});
    orbisend::test::FakeRemovable disk;
    for (auto _ : state) {
        QTemporaryDir work;
        AddResult result = Add(folder.toStdString(), disk, work.path().toStdString());
        if (result.added != kDiskFiles)
            state.SkipWithError("not every file was added");
        state.SetIterationTime(result.seconds);
        state.counters["files"] = result.added;
        state.counters["longest_stall_ms"] = static_cast<double>(result.longestStallMs);
        state.counters["stall_at_s"] = static_cast<double>(result.longestAtMs) / 1000;
        state.counters["gaps_over_50ms"] = result.gapsOver50;
        state.counters["longest_gui_work_ms"] = static_cast<double>(result.longestWorkMs);
        state.counters["remove_all_ms"] = static_cast<double>(result.removeAllMs);
    }
}

void CopyFromCard(benchmark::State& state) {
    const QString folder =
        QDir::tempPath() +
        QStringLiteral("/orbisend-bench-card-%1-%2").arg(kCardFiles).arg(kCardSide);
    // Every photo its own file content would make the set-up take hours;
    // the copy reads each name whole all the same.
    const std::vector<std::string> files = orbisend::bench::MakeLinkedPhotoFolder(
        {folder, kCardFiles, 8, QSize(kCardSide, kCardSide * 3 / 4), 0});
    CardFolder card(folder.toStdString());
    const double bytes = static_cast<double>(fs::file_size(files.front())) * kCardFiles;
    for (auto _ : state) {
        // Rounds in turn, cp first and then the add, then the other way
        // round: on a shared machine the load changes from minute to minute.
        double cpSeconds = 0;
        AddResult total;
        for (int round = 0; round < kRounds; ++round) {
            QTemporaryDir work(QDir::tempPath() + QStringLiteral("/orbisend-bench-work-XXXXXX"));
            const QString cpFolder = work.path() + QStringLiteral("/cp");
            AddResult result;
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0) {
                    cpSeconds += CopyWithCp(files, cpFolder);
                    fs::remove_all(cpFolder.toStdString());
                } else {
                    result = Add(folder.toStdString(), card, work.path().toStdString());
                }
                ::sync();
            }
            if (result.added != kCardFiles)
                state.SkipWithError("not every file was added");
            total.seconds += result.seconds;
            if (result.longestStallMs > total.longestStallMs) {
                total.longestStallMs = result.longestStallMs;
                total.longestAtMs = result.longestAtMs;
            }
            total.gapsOver50 += result.gapsOver50;
            total.longestWorkMs = std::max(total.longestWorkMs, result.longestWorkMs);
        }
        state.SetIterationTime(total.seconds);
        state.counters["files"] = kCardFiles;
        state.counters["rounds"] = kRounds;
        state.counters["MB_each"] = bytes / kCardFiles / 1e6;
        state.counters["longest_stall_ms"] = static_cast<double>(total.longestStallMs);
        state.counters["stall_at_s"] = static_cast<double>(total.longestAtMs) / 1000;
        state.counters["gaps_over_50ms"] = total.gapsOver50;
        state.counters["longest_gui_work_ms"] = static_cast<double>(total.longestWorkMs);
        state.counters["copy_MBps"] = bytes * kRounds / total.seconds / 1e6;
        state.counters["cp_MBps"] = bytes * kRounds / cpSeconds / 1e6;
        state.counters["speed_vs_cp"] = cpSeconds / total.seconds;
    }
}

BENCHMARK(IdleBaseline)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(AddFromDisk)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(CopyFromCard)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

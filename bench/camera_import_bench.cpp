// Importing camera-size photos from libgphoto2's directory camera into the
// work area, the way the import window does, beside `cp` of the same files
// in the same run (target: at least 0.8 of its speed), and the longest gap
// between two ticks of a 10 ms GUI-thread timer meanwhile (target: under
// 50 ms). Both sides end with a sync, so that each pays for its writes.
//
//   CAMERA_BENCH_FILES (200) and CAMERA_BENCH_SIDE (4256: pictures of
//   4256 x 3192, about 6 MB) size it; CAMERA_BENCH_ROUNDS (3) repeats the
//   import and cp, taking turns first.
#include "CopyWithCp.h"
#include "LinkedPhotoFolder.h"
#include "StallMeter.h"
#include "camera/CameraImport.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "workspace/CWorkspace.h"
#include "workspace/IWorkspacePrompts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orbisend;
using orbisend::bench::CopyWithCp;
using orbisend::bench::StallMeter;

int Setting(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

const int kFiles = Setting("CAMERA_BENCH_FILES", 200);
const int kSide = Setting("CAMERA_BENCH_SIDE", 4256);
const int kRounds = Setting("CAMERA_BENCH_ROUNDS", 3);

// A run asks nothing: every answer goes on.
class QuietPrompts : public IWorkspacePrompts {
public:
    FolderQuestionAnswer AskAddFolders() override { return {PromptAnswer::Yes, false}; }
    PromptAnswer AskAddDuplicate(const std::string&) override { return PromptAnswer::No; }
    void CopiesFailed(const std::vector<std::string>& paths, const std::string&) override {
        failed += int(paths.size());
    }
    void FilesMissing(const std::vector<std::string>&) override {}
    bool PathFailed(const std::string&, lumetra::HRESULT) override { return true; }
    void CreationFailed() override {}
    bool AskRemoveSelected() override { return true; }
    bool AskRemoveAll() override { return true; }
    void BeginBusy() override {}
    void EndBusy() override {}
    int failed = 0;
};

class NothingRemovable : public IRemovableCheck {
public:
    bool IsRemovable(const std::string&) const override { return false; }
};

struct ImportResult {
    int added = 0;
    double seconds = 0;
    qint64 longestStallMs = 0;
    qint64 longestWorkMs = 0;
};

ImportResult Import(const ResourceModule& module, const fs::path& work) {
    AppSettings defaults;
    QuietPrompts prompts;
    NothingRemovable removable;
    CWorkspace workspace(&defaults, work, &prompts, &removable);
    CameraImport import(module, &workspace);
    QEventLoop loop;
    // The device is the one named by LUMETRA_CAMERA_PORT, the last found.
    QObject::connect(&import, &CameraImport::DevicesChanged, &loop, &QEventLoop::quit);
    if (import.Devices().empty())
        loop.exec();
    const camera::CameraInfo device = import.Devices().back();
    std::vector<camera::CameraPhoto> photos;
    QObject::connect(&import, &CameraImport::PhotosListed, &loop,
                     [&](const camera::CameraInfo&, camera::CameraStatus,
                         const std::vector<camera::CameraPhoto>& listed) {
                         photos = listed;
                         loop.quit();
                     });
    import.ListPhotos(device);
    loop.exec();

    ImportResult result;
    QObject::connect(&workspace, &CWorkspace::AddingFinished, &loop, [&](int added) {
        result.added = added;
        loop.quit();
    });
    StallMeter meter;
    QElapsedTimer clock;
    clock.start();
    import.Import(device, photos);
    loop.exec();
    ::sync();
    result.seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    result.longestStallMs = meter.LongestMs();
    result.longestWorkMs = meter.LongestWorkMs();
    workspace.RemoveAllWithoutQuestion();
    return result;
}

void ImportFromCamera(benchmark::State& state) {
    ResourceModule module;
    if (!module.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc")) {
        state.SkipWithError("no resource module");
        return;
    }
    const QString folder =
        QDir::tempPath() + QStringLiteral("/orbisend-bench-camera-%1-%2").arg(kFiles).arg(kSide);
    const std::vector<std::string> files =
        orbisend::bench::MakeLinkedPhotoFolder({folder, kFiles, 8, QSize(kSide, kSide * 3 / 4), 0});
    qputenv("LUMETRA_CAMERA_PORT", QByteArray("disk:") + folder.toUtf8());
    const double bytes = static_cast<double>(fs::file_size(files.front())) * kFiles;
    for (auto _ : state) {
        double cpSeconds = 0;
        ImportResult total;
        for (int round = 0; round < kRounds; ++round) {
            QTemporaryDir work(QDir::tempPath() + QStringLiteral("/orbisend-bench-work-XXXXXX"));
            for (int turn = 0; turn < 2; ++turn) {
                if ((turn + round) % 2 == 0) {
                    const QString cpFolder = work.path() + QStringLiteral("/cp");
                    cpSeconds += CopyWithCp(files, cpFolder);
                    fs::remove_all(cpFolder.toStdString());
                } else {
                    const ImportResult result = Import(module, work.path().toStdString());
                    if (result.added != kFiles)
                        state.SkipWithError("not every photo was imported");
                    total.seconds += result.seconds;
                    total.longestStallMs = std::max(total.longestStallMs, result.longestStallMs);
                    total.longestWorkMs = std::max(total.longestWorkMs, result.longestWorkMs);
                }
                ::sync();
            }
        }
        state.SetIterationTime(total.seconds);
        state.counters["files"] = kFiles;
        state.counters["rounds"] = kRounds;
        state.counters["MB_each"] = bytes / kFiles / 1e6;
        state.counters["import_MBps"] = bytes * kRounds / total.seconds / 1e6;
        state.counters["cp_MBps"] = bytes * kRounds / cpSeconds / 1e6;
        state.counters["speed_vs_cp"] = cpSeconds / total.seconds;
        state.counters["longest_stall_ms"] = static_cast<double>(total.longestStallMs);
        state.counters["longest_gui_work_ms"] = static_cast<double>(total.longestWorkMs);
    }
}

BENCHMARK(ImportFromCamera)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Adding 5,000 camera files to the workspace by a folder drop, as links and
// as working copies from a card: wall time and the process's peak resident
// memory. Products come from the demo lab on 127.0.0.1, as in a session.
#include "CWorkspace.h"
#include "LabSession.h"
#include "WorkspaceFakes.h"
#include "settings/AppSettings.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using namespace lumetra::net;

// The variable shortens or lengthens the run. Unset, zero, negative or not a number, it gives
// 5000.
const int kFiles = qEnvironmentVariableIntValue("WORKSPACE_BENCH_FILES") > 0
                       ? qEnvironmentVariableIntValue("WORKSPACE_BENCH_FILES")
                       : 5000;

// The base class is built first and supplies the temporary folder and the connection. The pictures
// lie inside that folder.
struct Session : LabSession {
    fs::path pictures;

    Session() {
        // One camera-sized header is all an add reads; small files keep the
        // set-up short.
        pictures = dir.path().toStdString() + "/DCIM";
        std::string first = orbisend::test::WritePicture(pictures / "IMG_00000.JPG", 640, 480);
        // Starts at 1 because the file just written is number 0; with 5000 files the last name is
        // IMG_04999.JPG.
        for (int i = 1; i < kFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
            fs::copy_file(first, pictures / name);
        }
    }
};

// Built on the first call and shared by both benchmarks. AddFolder calls it before its loop, so
// making the files is not timed.
Session& TheSession() {
    static Session session;
    return session;
}

// Reports every path as removable, which makes the workspace treat the folder as a card.
class Everything : public orbisend::IRemovableCheck {
public:
    bool IsRemovable(const std::string&) const override { return true; }
};

void AddFolder(benchmark::State& state, bool fromCard) {
    Session& session = TheSession();
    orbisend::AppSettings defaults;
    defaults.defaultProductID = 101;
    orbisend::test::FakePrompts prompts;
    orbisend::test::FakeRemovable disk;
    Everything card;
    for (auto _ : state) {
        QTemporaryDir work;
        // The cast gives both branches one pointer type; two unrelated derived pointers would not
        // compile here.
        orbisend::CWorkspace workspace(&defaults, work.path().toStdString(), &prompts,
                                       fromCard ? static_cast<orbisend::IRemovableCheck*>(&card)
                                                : &disk);
        workspace.SetConnection(session.connection.Get());
        // Drops the folder itself, so finding the files in it is part of the measured time.
        int added = workspace.Drop({session.pictures.string()}, Qt::NoModifier);
        if (added != kFiles)
            state.SkipWithError("not every file was added");
        // Emptying the workspace is not part of adding, so the clock stands still for it.
        state.PauseTiming();
        workspace.RemoveAllWithoutQuestion();
        state.ResumeTiming();
    }
    // The highest value since the process started, session set-up included; KiB on Linux.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["files"] = kFiles;
}

void AddFiveThousandFilesFromDisk(benchmark::State& state) {
    AddFolder(state, false);
}
void AddFiveThousandFilesFromCard(benchmark::State& state) {
    AddFolder(state, true);
}
BENCHMARK(AddFiveThousandFilesFromDisk)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(AddFiveThousandFilesFromCard)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    // Must be set before the application object, which picks its platform when constructed;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

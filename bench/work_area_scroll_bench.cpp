// The work area of a main window holding 5,000 or 20,000 photos (1600 x 1200
// JPEGs, made once under /tmp and hard-linked to the names) with the real
// thumbnail loader, shown at 1024 x 768 on the offscreen platform and
// scrolled from top to bottom one page every 16 ms, as a person holding
// Page Down would; and 2,000 a page every 250 ms, slowly enough for every
// screen to load before it is scrolled away. Products come from the demo lab on 127.0.0.1.
//
// Counters: longest_frame_ms (the longest gap between two ticks of the
// 16 ms timer on the GUI thread; target under 50 ms), p99_frame_ms, frames,
// thumbnails_loaded, resident_MiB and peak_resident_MiB (the thumbnail
// memory the loader holds, at the end and at most) against budget_MiB,
// longest_frame_cpu_ms (the GUI thread's own work in its longest frame; the
// rest of a frame is waiting for a core), most_frame_cpu_ms (the most GUI
// work in any frame), process_cpu_s (all threads, while scrolling),
// loader_threads, placeholder_KiB (the placeholders the loader shares).
//
// Memory: the process's resident memory before the scroll, at its end and
// once the loader has done what was asked and the trimmer has passed
// (process_MiB_before, _scrolled, _settled); growth_KB_per_photo is the
// settled growth over the photos scrolled past (target at most 10).
#include "LinkedPhotoFolder.h"
#include "common/RegisteredMessages.h"
#include "dialogs/MessageBoxPresenter.h"
#include "loader/CThumbnailLoader.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"
#include "settings/FrameSettings.h"
#include "view/CThumbnailListView.h"
#include "view/CWinUIView.h"
#include "workspace/tests/LabConnection.h"
#include "workspace/tests/WorkspaceFakes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orbisend;
using lumetra::ComPtr;
using namespace lumetra::net;

constexpr int kDistinct = 8;
constexpr std::int32_t kTenByFifteen = 101;
// The names share a few small photos.
std::vector<std::string> MakeFolder(int files) {
    const QString folder = QStringLiteral("/tmp/orbisend-bench-%1-small-jpegs").arg(files);
    return bench::MakeLinkedPhotoFolder({folder, files, kDistinct, QSize(1600, 1200), 0});
}

// The process's resident memory now, in bytes.
double ResidentBytes() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The GUI thread's own work, apart from the time it waited for a core.
double GuiThreadCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

constexpr double kMiB = 1024.0 * 1024.0;

void BM_ScrollItems(benchmark::State& state) {
    const int files = int(state.range(0));
    const qint64 pageMs = state.range(1);
    const std::vector<std::string> pictures = MakeFolder(files);
    RegisteredMessages::RegisterAll();
    ResourceModule module;
    module.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc");
    QTemporaryDir dir;
    lumetra::lab::DemoLabOptions options;
    options.dataFolder = dir.path().toStdString() + "/lab";
    lumetra::lab::DemoLab lab(options);
    ComPtr<ILumetraConnection> connection = test::LoggedInConnection(lab);
    if (!connection) {
        state.SkipWithError("no session with the demo lab");
        return;
    }
    int boxes = 0;
    MessageBoxPresenter::Set([&boxes](const MessageBoxRequest&) {
        ++boxes;
        return int(kBoxOK);
    });
    FrameSettings settings;
    AppSettings defaults;
    defaults.defaultProductID = kTenByFifteen;
    test::FakeRemovable removable; // nothing removable: the items link to the files
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "key");
    fs::create_directories(root / "work");

    for (auto _ : state) {
        CThumbnailLoader loader;
        const std::uint64_t budget = CThumbnailLoader::DefaultBudget();
        loader.Start(budget);
        {
            CWinUIView view(module, SettingsLocation(root / "key"), &settings, &defaults,
                            root / "work", &removable);
            view.SetLoader(&loader);
            view.SetConnection(connection.Get());
            view.resize(1024, 768);
            view.show();
            QApplication::processEvents();
            const int added = view.Workspace().Drop(pictures, Qt::NoModifier);
            if (added != files) {
                state.SkipWithError("not every file was added");
                break;
            }
            // An add shows its last item: back to the top, as a person
            // pressing Home would, and the layout settles before the clock starts.
            view.ThumbnailView()->scrollToTop();
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 2 * CWinUIView::kRelayoutDelayMs)
                QApplication::processEvents(QEventLoop::AllEvents, 20);

            QScrollBar* bar = view.ThumbnailView()->verticalScrollBar();
            std::vector<qint64> gaps;
            double lastCpu = GuiThreadCpuMs(), longestFrameCpu = 0, mostCpu = 0;
            std::uint64_t peakResident = 0;
            QElapsedTimer clock, gap;
            qint64 nextPage = 0;
            QTimer ticker;
            ticker.setInterval(16);
            QObject::connect(&ticker, &QTimer::timeout, [&] {
                const qint64 g = gap.nsecsElapsed();
                gap.restart();
                const double cpu = GuiThreadCpuMs() - lastCpu;
                lastCpu += cpu;
                if (gaps.empty() || g > *std::max_element(gaps.begin(), gaps.end()))
                    longestFrameCpu = cpu;
                mostCpu = std::max(mostCpu, cpu);
                gaps.push_back(g);
                peakResident = std::max(peakResident, loader.ResidentBytes());
                if (clock.elapsed() < nextPage)
                    return;
                if (bar->value() >= bar->maximum()) {
                    QApplication::exit();
                    return;
                }
                bar->setValue(bar->value() + bar->pageStep());
                nextPage += pageMs;
            });
            const double cpuBefore = ProcessCpuSeconds();
            const double memoryBefore = ResidentBytes();
            clock.start();
            gap.start();
            ticker.start();
            QTimer::singleShot(300000, [] { QApplication::exit(); });
            QApplication::exec();
            ticker.stop();
            const double total = double(clock.nsecsElapsed()) / 1e9;
            state.SetIterationTime(total);
            const double memoryScrolled = ResidentBytes();
            // What was asked for while scrolling loads now; the trimmer's
            // next pass gives back what was released.
            QElapsedTimer drain;
            drain.start();
            while (loader.QueueCounts().length > 0 && drain.elapsed() < 120000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            settle.restart();
            while (settle.elapsed() < 2 * CThumbnailLoader::kTrimPeriod.count())
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            const double memoryAfter = ResidentBytes();

            std::sort(gaps.begin(), gaps.end());
            const auto ms = [](qint64 ns) { return double(ns) / 1e6; };
            state.counters["longest_frame_ms"] = gaps.empty() ? 0.0 : ms(gaps.back());
            state.counters["p99_frame_ms"] =
                gaps.empty() ? 0.0 : ms(gaps[std::min(gaps.size() - 1, gaps.size() * 99 / 100)]);
            state.counters["longest_frame_cpu_ms"] = longestFrameCpu;
            state.counters["most_frame_cpu_ms"] = mostCpu;
            state.counters["frames"] = double(gaps.size());
            state.counters["pages"] = double(bar->maximum()) / std::max(1, bar->pageStep());
            state.counters["thumbnails_loaded"] = double(loader.Loads().loaded);
            state.counters["resident_MiB"] = double(loader.ResidentBytes()) / kMiB;
            state.counters["peak_resident_MiB"] = double(peakResident) / kMiB;
            state.counters["budget_MiB"] = double(budget) / kMiB;
            state.counters["process_cpu_s"] = ProcessCpuSeconds() - cpuBefore;
            state.counters["loader_threads"] = loader.ThreadCount();
            state.counters["placeholder_KiB"] = double(loader.PlaceholderBytes()) / 1024.0;
            state.counters["process_MiB_before"] = memoryBefore / kMiB;
            state.counters["process_MiB_scrolled"] = memoryScrolled / kMiB;
            state.counters["process_MiB_settled"] = memoryAfter / kMiB;
            // Target: at most 10 KB a photo.
            state.counters["growth_KB_per_photo"] = (memoryAfter - memoryBefore) / 1000.0 / files;
            state.counters["message_boxes"] = boxes;
        }
        // The loader's threads may be reading items: they end before the items go.
        loader.Stop();
    }
    MessageBoxPresenter::Set({});
    connection->Logout();
}

BENCHMARK(BM_ScrollItems)
    ->ArgNames({"photos", "page_ms"})
    ->Args({5000, 16})
    ->Args({20000, 16})
    ->Args({2000, 250})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    bench::UseEmptyThumbnailCache();
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    std::printf("command: %s", argv[0]);
    for (int i = 1; i < argc; ++i)
        std::printf(" %s", argv[i]);
    std::printf("\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

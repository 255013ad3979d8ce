// The folder browser showing a folder of 2,000 camera JPEGs (4000 x 3000,
// some turned by their EXIF orientation), made once under /tmp and reused.
// A 16 ms timer on the GUI thread measures the gaps between its ticks while
// the folder is read, the first screen of thumbnails is made, ten pages are
// flicked past and the view is dragged to the end, as a person looking
// through a card would.
//
// Counters: longest_frame_ms (target under 50 ms), first_screen_ms (folder
// opened to every visible thumbnail shown), end_screen_ms (dragged to the
// end after ten quick pages down, to that screen complete), thumbnails
// (made in the run), longest_frame_cpu_ms (the GUI thread's own work in its
// longest frame; the rest of a frame is waiting for a core on a busy machine).
#include "LinkedPhotoFolder.h"
#include "panes/CFileExplorerForm.h"
#include "panes/FolderThumbnailCache.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using namespace orbisend;

// FOLDER_BENCH_FILES names another count (the folder of 50,000 names, say).
const int kFiles = qEnvironmentVariableIntValue("FOLDER_BENCH_FILES") > 0
                       ? qEnvironmentVariableIntValue("FOLDER_BENCH_FILES")
                       : 2000;
constexpr int kDistinct = 16;
const QString kFolder = kFiles == 2000 ? QStringLiteral("/tmp/orbisend-bench-2000-jpegs")
                                       : QStringLiteral("/tmp/orbisend-bench-%1-jpegs").arg(kFiles);
// The 2,000 names share 16 camera-sized pictures, every fourth one sideways.
void MakeFolder() {
    bench::MakeLinkedPhotoFolder({kFolder, kFiles, kDistinct, QSize(4000, 3000), 4});
}

// The GUI thread's own work, apart from the time it waited for a core.
double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

bool VisibleThumbnailsShown(QListView* view) {
    const QRect shown = view->viewport()->rect();
    auto* model = view->model();
    int visible = 0;
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (!view->visualRect(index).intersects(shown))
            continue;
        ++visible;
        if (view->model()->hasChildren(index))
            continue;
        if (index.data(Qt::DecorationRole).typeId() != QMetaType::QPixmap)
            return false;
    }
    return visible > 0;
}

void BM_BrowseCameraFolder(benchmark::State& state) {
    MakeFolder();
    ResourceModule module;
    module.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc");
    const fs::path key = fs::temp_directory_path() / "orbisend-folder-bench-key";
    AppSettings app;
    for (auto _ : state) {
        CFileExplorerForm pane(module, key, &app, nullptr, nullptr);
        pane.resize(790, 330); // the pane in the smallest window
        pane.show();
        QApplication::processEvents();
        auto* view = pane.findChild<QListView*>("FolderView");

        QElapsedTimer clock, gap;
        qint64 longest = 0, firstScreen = -1, endStart = 0, endScreen = -1;
        int thumbnails = 0;
        QObject::connect(pane.Thumbnails(), &FolderThumbnailCache::Ready, [&] { ++thumbnails; });
        QTimer ticker;
        ticker.setInterval(16);
        double lastCpu = ThreadCpuMs(), longestCpu = 0;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 g = gap.restart();
            const double cpu = ThreadCpuMs();
            longest = std::max(longest, g);
            longestCpu = std::max(longestCpu, cpu - lastCpu);
            lastCpu = cpu;
        });
        clock.start();
        gap.start();
        ticker.start();
        pane.Navigate(0, kFolder);
        // As a person would: wait for the first screen, flick down ten pages
        // without waiting, then drag to the end and wait for that screen.
        QTimer pager;
        pager.setInterval(50);
        int flicks = 0;
        QObject::connect(&pager, &QTimer::timeout, [&] {
            QScrollBar* bar = view->verticalScrollBar();
            if (firstScreen < 0) {
                if (VisibleThumbnailsShown(view))
                    firstScreen = clock.elapsed();
                return;
            }
            if (flicks < 10) {
                ++flicks;
                bar->setValue(bar->value() + bar->pageStep());
                return;
            }
            if (bar->value() < bar->maximum()) {
                bar->setValue(bar->maximum());
                endStart = clock.elapsed();
                return;
            }
            if (VisibleThumbnailsShown(view)) {
                endScreen = clock.elapsed() - endStart;
                QApplication::exit();
            }
        });
        pager.start();
        QTimer::singleShot(120000, [] { QApplication::exit(); });
        QApplication::exec();
        ticker.stop();
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        state.counters["longest_frame_ms"] = double(longest);
        state.counters["first_screen_ms"] = double(firstScreen);
        state.counters["longest_frame_cpu_ms"] = longestCpu;
        state.counters["end_screen_ms"] = double(endScreen);
        state.counters["thumbnails"] = thumbnails;
    }
}

BENCHMARK(BM_BrowseCameraFolder)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    bench::UseEmptyThumbnailCache();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The folder browser showing a folder of 10,000 and of 50,000 camera JPEGs
// (4000 x 3000, some turned by their EXIF orientation), made once under
// /tmp and reused. A 16 ms timer on the GUI thread measures the gaps
// between its ticks while the folder is read, the first screen of
// thumbnails is made, ten pages are flicked past and the view is dragged to
// the end, as a person looking through a card would.
//
// Counters: longest_frame_ms (target under 50 ms), longest_frame_cpu_ms
// (the GUI thread's own work in its longest frame; the rest of a frame is
// waiting for a core on a busy machine), full_listing_ms (folder opened to
// every entry in the view), floor_ms (the folder's names alone read and
// sorted, in the same run), listing_ratio (full listing over the floor),
// reading_ms (the browser's own reading and sorting on its worker, the part
// of the full listing before any row is shown),
// first_screen_ms (folder opened to every visible thumbnail shown),
// end_screen_ms (dragged to the end after ten quick pages down, to that
// screen complete), thumbnails (made in the run).
#include "LinkedPhotoFolder.h"
#include "panes/CFileExplorerForm.h"
#include "panes/FolderListing.h"
#include "panes/FolderThumbnailCache.h"
#include "panes/FolderViewModel.h"
#include "resources/ResourceModule.h"
#include "settings/AppSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <ctime>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orbisend;

constexpr int kDistinct = 16;

QString FolderOf(int files) {
    return QStringLiteral("/tmp/orbisend-bench-%1-jpegs").arg(files);
}

// The names share 16 camera-sized pictures, every fourth one sideways.
void MakeFolder(int files) {
    bench::MakeLinkedPhotoFolder({FolderOf(files), files, kDistinct, QSize(4000, 3000), 4});
}

// What no browser can beat: the folder's names read and sorted by their
// bytes, nothing looked at, nothing shown.
double FloorMs(const QString& folder) {
    QElapsedTimer clock;
    clock.start();
    struct DirCloser {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, DirCloser> dir(::opendir(QFile::encodeName(folder).constData()));
    std::vector<std::string> names;
    while (dir && readdir(dir.get()))
        ;
    dir.reset(::opendir(QFile::encodeName(folder).constData()));
    clock.restart(); // the first pass only brought the folder into the cache
    while (const dirent* entry = dir ? ::readdir(dir.get()) : nullptr)
        names.emplace_back(entry->d_name);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
    return double(clock.nsecsElapsed()) / 1e6;
}

// The GUI thread's own work, apart from the time it waited for a core.
double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Rows are laid out in their order: the first one shown is found by
// halving, so that looking costs the GUI thread little at 50,000 rows.
bool VisibleThumbnailsShown(QListView* view) {
    const QRect shown = view->viewport()->rect();
    auto* model = view->model();
    const int rows = model->rowCount();
    int first = 0, end = rows;
    while (first < end) {
        const int middle = (first + end) / 2;
        if (view->visualRect(model->index(middle, 0)).bottom() < shown.top())
            first = middle + 1;
        else
            end = middle;
    }
    int visible = 0;
    for (int row = first; row < rows; ++row, ++visible) {
        const QModelIndex index = model->index(row, 0);
        if (!view->visualRect(index).intersects(shown))
            break;
        if (index.data(Qt::DecorationRole).typeId() != QMetaType::QPixmap)
            return false;
    }
    return visible > 0;
}

void BM_BrowseCameraFolder(benchmark::State& state) {
    const int files = int(state.range(0));
    const QString folder = FolderOf(files);
    MakeFolder(files);
    ResourceModule module;
    module.Load(ORBISEND_BIN_DIR "/orbisend.ENU.rcc");
    const fs::path key = fs::temp_directory_path() / "orbisend-folder-bench-key";
    AppSettings app;
    for (auto _ : state) {
        const double floor = FloorMs(folder);
        QElapsedTimer reading;
        reading.start();
        benchmark::DoNotOptimize(
            ListFolder(folder, Listed::FoldersAndPictures, [] { return false; }).size());
        const double readingMs = double(reading.nsecsElapsed()) / 1e6;
        CFileExplorerForm pane(module, key, &app, nullptr, nullptr);
        pane.resize(790, 330); // the pane in the smallest window
        pane.show();
        QApplication::processEvents();
        auto* view = pane.findChild<QListView*>("FolderView");
        auto* model = qobject_cast<FolderViewModel*>(view->model());

        QElapsedTimer clock, gap;
        qint64 longest = 0, firstScreen = -1, endStart = 0, endScreen = -1, listed = -1;
        int thumbnails = 0;
        QObject::connect(pane.Thumbnails(), &FolderThumbnailCache::Ready, [&] { ++thumbnails; });
        QObject::connect(model, &FolderViewModel::Listed, [&] {
            if (listed < 0 && model->rowCount() > 0)
                listed = clock.elapsed();
        });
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
        pane.Navigate(0, folder);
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
            if (listed < 0 || bar->value() < bar->maximum()) {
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
        state.counters["longest_frame_cpu_ms"] = longestCpu;
        state.counters["full_listing_ms"] = double(listed);
        state.counters["floor_ms"] = floor;
        state.counters["listing_ratio"] = double(listed) / floor;
        state.counters["reading_ms"] = readingMs;
        state.counters["first_screen_ms"] = double(firstScreen);
        state.counters["end_screen_ms"] = double(endScreen);
        state.counters["thumbnails"] = thumbnails;
    }
}

BENCHMARK(BM_BrowseCameraFolder)
    ->Arg(10000)
    ->Arg(50000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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

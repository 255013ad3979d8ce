// Time until the visible thumbnails of a large folder of camera files are
// on screen, against the floor of decoding the same files, and the memory the
// thumbnails hold against the loader's budget.
//
//   thumbnail_bench [--runs N] [--folder DIR]
//
// The folder (default /tmp/orbisend-thumbnail-bench) holds 1,000 JPEGs of
// 6000 x 4000: eight distinct camera-like pictures written once by libvips,
// and hard links to them for the rest. It is kept for later runs.
//
// Visible: the first 40 items asked for at 160 x 160 from a loader with the
// default budget and its own thread count (one a core), from the first
// request to the last ThumbnailReady notice handled on the GUI thread; then
// the same with two loader threads. Floor: the same 40 files decoded at 1/8
// scale (libjpeg-turbo through libvips' shrink-on-load) into memory on every
// core the process may use, in this process. Each is timed warm (the files in
// the page cache), the median of N runs after one unmeasured run each; the
// target is the loader within 1.3x of the floor. Run under `taskset -c 0,1`
// for a two-core machine.
//
// Both are also given as processor time (user and system, all threads):
// on a busy machine the wall time follows the other programs more than this
// one. Beside them: the most threads the process ran at once (and how many
// it had before), its peak resident memory, and the GUI thread's longest gap
// between two ticks of a 10 ms timer while the loader worked (target under
// 50 ms).
//
// Budget: five screens of 40 items asked for in turn from a loader held to
// the 10 MiB minimum budget, with the trimmer's own period; the resident
// bytes at their peak and after the trimmer's next pass.
//
// The desktop's shared thumbnail cache lives in DIR/cache for the run
// ($XDG_CACHE_HOME). The visible case above runs with an empty cache and
// leaves its entries there, as the program does. Warm: every one of the
// 1,000 files has a shared thumbnail; the same 40 visible items are shown
// from them, against the same 1/8 decode floor measured in the same run
// (goal at most 0.1x).
//
// HEIC: 40 phone photos of 4032 x 3024 (HEVC, two distinct and hard
// links), loaded at 160 x 160 with an empty cache, against libvips' own
// heifload decoding the same files into memory on every core.
#include "CameraLikeJpeg.h"
#include "StallMeter.h"
#include "VipsImageHandle.h"
#include "common/DecoderThreads.h"
#include "common/RegisteredMessages.h"
#include "loader/CThumbnailLoader.h"
#include "loader/SharedThumbnails.h"
#include "workspace/ItemInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <lumetra/Module.h>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace orbisend;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 1000;
constexpr int kDistinct = 8;
constexpr int kHeicDistinct = 2;
constexpr int kVisible = 40;
constexpr int kScreens = 5;
constexpr QSize kThumbnailBox(160, 160);
// The floor decodes on every core the process may use.
const int kDecodeThreads = UsableCores();
constexpr int kShrink = 8;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "thumbnail_bench: %s\n", what.c_str());
    std::exit(2);
}

std::string FilePath(const fs::path& folder, int index, const char* extension = "jpg") {
    char name[32];
    std::snprintf(name, sizeof name, "photo-%04d.%s", index, extension);
    return (folder / name).string();
}

// Phone photos: HEVC-coded HEIC files of 4032 x 3024 made from camera-like
// JPEGs, two distinct (x265 takes minutes for each) and hard links for the
// rest.
void PrepareHeicFolder(const fs::path& folder, int count) {
    const fs::path heic = folder / "heic";
    fs::create_directories(heic);
    for (int i = 0; i < kHeicDistinct; ++i) {
        const std::string path = FilePath(heic, i, "heic");
        if (fs::exists(path))
            continue;
        std::printf("writing %s (4032 x 3024)...\n", path.c_str());
        std::fflush(stdout);
        const std::string jpeg = FilePath(heic, i, "jpg");
        lumetra::bench::WriteCameraLikeJpeg(jpeg, 4032, 3024, false);
        VipsImage* raw = vips_image_new_from_file(jpeg.c_str(), nullptr);
        if (!raw)
            Fail(std::string("load: ") + vips_error_buffer());
        lumetra::image::VipsImagePtr picture(raw);
        // Coded in memory and written under a temporary name, so that an
        // interrupted run leaves no half file under the real one.
        void* bytes = nullptr;
        std::size_t length = 0;
        if (vips_heifsave_buffer(picture.get(), &bytes, &length, "Q", 80, nullptr))
            Fail(std::string("heifsave: ") + vips_error_buffer());
        const std::string partial = path + ".part";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(length));
            if (!out)
                Fail("cannot write " + partial);
        }
        g_free(bytes);
        fs::rename(partial, path);
        fs::remove(jpeg);
    }
    for (int i = kHeicDistinct; i < count; ++i) {
        const std::string path = FilePath(heic, i, "heic");
        if (!fs::exists(path))
            fs::create_hard_link(FilePath(heic, i % kHeicDistinct, "heic"), path);
    }
}

void PrepareFolder(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kDistinct; ++i) {
        const std::string path = FilePath(folder, i);
        if (fs::exists(path))
            continue;
        std::printf("writing %s (6000 x 4000)...\n", path.c_str());
        std::fflush(stdout);
        const std::string partial = path + ".part";
        lumetra::bench::WriteCameraLikeJpeg(partial, 6000, 4000, false);
        fs::rename(partial, path);
    }
    for (int i = kDistinct; i < kFiles; ++i) {
        const std::string path = FilePath(folder, i);
        if (!fs::exists(path))
            fs::create_hard_link(FilePath(folder, i % kDistinct), path);
    }
}

// Stands in for the work area: counts arrivals and drops what the trimmer
// gives back.
class Owner : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() == RegisteredMessages::Type(Message::ThumbnailReady)) {
            ++ready;
            return true;
        }
        if (event->type() == RegisteredMessages::Type(Message::ThumbnailReleased)) {
            auto* item = reinterpret_cast<ItemInfo*>(static_cast<MessageEvent*>(event)->LParam());
            std::lock_guard lock(item->lock);
            item->thumbnail = QImage();
            item->thumbBytes = 0;
            return true;
        }
        if (event->type() == RegisteredMessages::Type(Message::ImageReadFailed))
            Fail("a thumbnail could not be made");
        return QObject::event(event);
    }
    int ready = 0;
};

std::unique_ptr<ItemInfo> MakeItem(Owner* owner, const std::string& path) {
    auto item = std::make_unique<ItemInfo>();
    item->owner = owner;
    lumetra::RECT rect{};
    if (lumetra::CreateInstance(lumetra::image::kImageProgId, &item->image) != lumetra::S_OK ||
        item->image->put_PathName(path) != lumetra::S_OK ||
        item->image->get_Rect(&rect) != lumetra::S_OK)
        Fail("cannot open " + path);
    item->imageRect = {rect.left, rect.top, rect.right, rect.bottom};
    return item;
}

void WaitFor(const std::function<bool()>& done) {
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        if (!done())
            QThread::usleep(200);
    }
}

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

double ProcessorMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Timing {
    double wall = 0;
    double processor = 0;
    double threadsBefore = 0; // of the process when the work starts
    double peakThreads = 0;   // of the process while it runs, apart from the sampler
    double peakMiB = 0;       // resident memory of the process
    double stallMs = 0;       // the GUI thread's longest gap between two timer ticks
};

// A number field of /proc/self/status ("Threads:", "VmHWM:").
long StatusField(const char* name) {
    std::ifstream status("/proc/self/status");
    const std::size_t length = std::strlen(name);
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, length, name) == 0)
            return std::atol(line.c_str() + length);
    }
    return 0;
}

// Runs `work` and measures it, with the process's peak resident memory
// started again and its thread count sampled every millisecond.
Timing Measure(const std::function<void()>& work) {
    std::ofstream("/proc/self/clear_refs") << "5";
    std::atomic<bool> done{false};
    const long threadsBefore = StatusField("Threads:");
    std::atomic<long> peakThreads{0};
    std::thread sampler([&] {
        while (!done) {
            peakThreads = std::max(peakThreads.load(), StatusField("Threads:") - 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const double processor = ProcessorMilliseconds();
    const auto start = Clock::now();
    work();
    Timing timing{Milliseconds(Clock::now() - start), ProcessorMilliseconds() - processor};
    done = true;
    sampler.join();
    timing.threadsBefore = static_cast<double>(threadsBefore);
    timing.peakThreads = static_cast<double>(peakThreads.load());
    timing.peakMiB = StatusField("VmHWM:") / 1024.0;
    return timing;
}

// Opens one file for decoding; non-zero on failure, as libvips answers.
using Decoder = int (*)(const char* path, VipsImage** out);

int DecodeJpegAtOneEighth(const char* path, VipsImage** out) {
    return vips_jpegload(path, out, "shrink", kShrink, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
}

// libvips' own HEIF decoder: the whole picture.
int DecodeHeif(const char* path, VipsImage** out) {
    return vips_heifload(path, out, "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
}

// The files decoded into memory on kDecodeThreads threads.
Timing FloorRun(const std::vector<std::string>& paths, Decoder decode = DecodeJpegAtOneEighth) {
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::vector<std::thread> threads;
    const Timing timing = Measure([&] {
        for (int t = 0; t < kDecodeThreads; ++t) {
            threads.emplace_back([&] {
                for (std::size_t i; (i = next.fetch_add(1)) < paths.size();) {
                    VipsImage* raw = nullptr;
                    if (decode(paths[i].c_str(), &raw)) {
                        failed = true;
                        return;
                    }
                    lumetra::image::VipsImagePtr image(raw);
                    // Computed on this thread, as the loader's image objects
                    // compute theirs: libvips' pool would add threads of its own.
                    lumetra::image::VipsRegionPtr region(vips_region_new(image.get()));
                    VipsRect all{0, 0, image->Xsize, image->Ysize};
                    if (!region || vips_region_prepare(region.get(), &all))
                        failed = true;
                }
            });
        }
        for (auto& thread : threads)
            thread.join();
    });
    if (failed)
        Fail(std::string("decode: ") + vips_error_buffer());
    return timing;
}

void EmptySharedCache() {
    std::error_code ignored;
    fs::remove_all(SharedThumbnails::Root().toStdString(), ignored);
}

// Shared thumbnails for every file, as a file manager would have left them:
// each distinct picture drawn once, stored under every file's own name.
void FillSharedCache(const fs::path& folder) {
    const SharedThumbnails::Flavour* flavour =
        SharedThumbnails::FlavourFor(std::max(kThumbnailBox.width(), kThumbnailBox.height()));
    std::vector<QImage> drawn;
    for (int i = 0; i < kDistinct; ++i) {
        lumetra::ComPtr<lumetra::image::ILumetraImage> image;
        lumetra::image::HBITMAP raw = nullptr;
        lumetra::LONG width = 0, height = 0;
        if (lumetra::CreateInstance(lumetra::image::kImageProgId, &image) != lumetra::S_OK ||
            image->put_PathName(FilePath(folder, i)) != lumetra::S_OK ||
            image->GetThumbnailImage(flavour->side, flavour->side, 0xFFFFFF, 1, &raw, &width,
                                     &height) != lumetra::S_OK)
            Fail("cannot draw " + FilePath(folder, i));
        auto bitmap = lumetra::ComPtr<lumetra::image::ILumetraBitmap>::Adopt(raw);
        lumetra::LONG stride = 0;
        const std::uint8_t* bits = nullptr;
        bitmap->get_Stride(&stride);
        bitmap->get_Bits(&bits);
        const QImage box(bits, flavour->side, flavour->side, stride, QImage::Format_RGB888);
        drawn.push_back(
            box.copy((flavour->side - width) / 2, (flavour->side - height) / 2, width, height));
    }
    for (int i = 0; i < kFiles; ++i) {
        if (!SharedThumbnails::Store(FilePath(folder, i), *flavour, drawn[i % kDistinct]))
            Fail("cannot store a shared thumbnail");
    }
}

// The loader with `threads` loader threads, or as many as it takes itself.
Timing LoaderRun(const std::vector<std::string>& paths, std::uint64_t* residentBytes,
                 std::uint64_t* sharedHits = nullptr, int threads = 0) {
    Owner owner;
    std::vector<std::unique_ptr<ItemInfo>> items;
    for (const std::string& path : paths)
        items.push_back(MakeItem(&owner, path));
    CThumbnailLoader loader;
    loader.SetThreadCount(threads);
    loader.Start(CThumbnailLoader::DefaultBudget());
    bench::StallMeter meter;
    Timing timing = Measure([&] {
        for (auto& item : items)
            loader.Request(item.get(), kThumbnailBox, 0xFFFFFF, true);
        WaitFor([&] { return owner.ready == static_cast<int>(items.size()); });
    });
    timing.stallMs = static_cast<double>(meter.LongestMs());
    *residentBytes = loader.ResidentBytes();
    if (sharedHits)
        *sharedHits = loader.Loads().shared;
    loader.Stop();
    return timing;
}

Timing Median(std::vector<Timing> timings) {
    auto middle = [&](double Timing::*field) {
        std::vector<double> values;
        for (const Timing& timing : timings)
            values.push_back(timing.*field);
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    auto most = [&](double Timing::*field) {
        double value = 0;
        for (const Timing& timing : timings)
            value = std::max(value, timing.*field);
        return value;
    };
    return {middle(&Timing::wall),      middle(&Timing::processor), most(&Timing::threadsBefore),
            most(&Timing::peakThreads), most(&Timing::peakMiB),     most(&Timing::stallMs)};
}

void BudgetPass(const fs::path& folder) {
    constexpr std::uint64_t kBudget = CThumbnailLoader::kMinimumBudget;
    Owner owner;
    std::vector<std::unique_ptr<ItemInfo>> items;
    for (int i = 0; i < kScreens * kVisible; ++i)
        items.push_back(MakeItem(&owner, FilePath(folder, i)));
    CThumbnailLoader loader;
    loader.Start(kBudget);
    std::uint64_t peak = 0;
    const Timing timing = Measure([&] {
        for (int screen = 0; screen < kScreens; ++screen) {
            for (int i = screen * kVisible; i < (screen + 1) * kVisible; ++i)
                loader.Request(items[i].get(), kThumbnailBox, 0xFFFFFF, true);
            WaitFor([&] {
                peak = std::max(peak, loader.ResidentBytes());
                return owner.ready == (screen + 1) * kVisible;
            });
        }
    });
    // One full trimmer period and a little more.
    const auto until =
        Clock::now() + CThumbnailLoader::kTrimPeriod + std::chrono::milliseconds(300);
    WaitFor([&] {
        peak = std::max(peak, loader.ResidentBytes());
        return Clock::now() >= until;
    });
    std::uint64_t held = 0;
    for (const auto& item : items) {
        std::lock_guard lock(item->lock);
        held += item->thumbBytes;
    }
    std::printf("budget pass: %d items in %d screens of %d at %dx%d, %.0f ms\n",
                kScreens * kVisible, kScreens, kVisible, kThumbnailBox.width(),
                kThumbnailBox.height(), timing.wall);
    std::printf("  budget %.2f MiB; resident at peak %.2f MiB; after the trimmer %.2f MiB "
                "(held by items %.2f MiB)\n",
                kBudget / 1048576.0, peak / 1048576.0, loader.ResidentBytes() / 1048576.0,
                held / 1048576.0);
    loader.Stop();
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    fs::path folder = "/tmp/orbisend-thumbnail-bench";
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--folder") && i + 1 < argc)
            folder = argv[++i];
        else {
            std::fprintf(stderr, "usage: thumbnail_bench [--runs N] [--folder DIR]\n");
            return 1;
        }
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The run's own shared thumbnail cache, never the user's.
    qputenv("XDG_CACHE_HOME", QByteArray::fromStdString((folder / "cache").string()));
    QGuiApplication app(argc, argv);
    if (VIPS_INIT(argv[0]))
        Fail("libvips would not start");
    PrepareFolder(folder);

    // What the item model pays before anything is drawn: an image object
    // and its path for every file.
    {
        Owner owner;
        std::vector<std::unique_ptr<ItemInfo>> items;
        const Timing adding = Measure([&] {
            for (int i = 0; i < kFiles; ++i)
                items.push_back(MakeItem(&owner, FilePath(folder, i)));
        });
        std::printf("%d image objects with their paths: %.0f ms (processor %.0f ms)\n", kFiles,
                    adding.wall, adding.processor);
    }

    std::vector<std::string> visible;
    for (int i = 0; i < kVisible; ++i)
        visible.push_back(FilePath(folder, i));
    std::uint64_t resident = 0;
    FloorRun(visible);
    EmptySharedCache();
    LoaderRun(visible, &resident);
    std::vector<Timing> floors, loads, twoThreadLoads;
    for (int run = 0; run < runs; ++run) {
        floors.push_back(FloorRun(visible));
        EmptySharedCache();
        loads.push_back(LoaderRun(visible, &resident));
        EmptySharedCache();
        twoThreadLoads.push_back(LoaderRun(visible, &resident, nullptr, kMinimumDecoderThreads));
    }
    const Timing floor = Median(floors);
    const Timing load = Median(loads);
    const Timing twoThreads = Median(twoThreadLoads);
    std::printf("visible %d of %d at %dx%d, %d loader threads (median of %d runs):\n", kVisible,
                kFiles, kThumbnailBox.width(), kThumbnailBox.height(), DecoderThreads(), runs);
    std::printf("  wall:      loader %.0f ms; floor (1/%d decode, %d threads) %.0f ms; ratio %.2f "
                "(target 1.30)\n",
                load.wall, kShrink, kDecodeThreads, floor.wall, load.wall / floor.wall);
    std::printf("  processor: loader %.0f ms; floor %.0f ms; ratio %.2f\n", load.processor,
                floor.processor, load.processor / floor.processor);
    std::printf("  threads at most (before): loader %.0f (%.0f); floor %.0f (%.0f); peak resident "
                "memory: loader %.0f MiB; floor %.0f MiB\n",
                load.peakThreads, load.threadsBefore, floor.peakThreads, floor.threadsBefore,
                load.peakMiB, floor.peakMiB);
    std::printf("  GUI thread's longest gap while loading: %.0f ms (target under 50)\n",
                load.stallMs);
    std::printf("  the loader on %d threads: %.0f ms, ratio %.2f\n", kMinimumDecoderThreads,
                twoThreads.wall, twoThreads.wall / floor.wall);
    std::printf("  thumbnail memory %.2f MiB of a default budget of %.0f MiB\n",
                resident / 1048576.0, CThumbnailLoader::DefaultBudget() / 1048576.0);

    // Warm: the desktop has a thumbnail of every file.
    EmptySharedCache();
    const Timing filling = Measure([&] { FillSharedCache(folder); });
    std::printf("shared thumbnails written for %d files: %.0f ms\n", kFiles, filling.wall);
    std::uint64_t hits = 0;
    LoaderRun(visible, &resident, &hits);
    std::vector<Timing> warmFloors, warmLoads;
    for (int run = 0; run < runs; ++run) {
        warmFloors.push_back(FloorRun(visible));
        warmLoads.push_back(LoaderRun(visible, &resident, &hits));
    }
    const Timing warmFloor = Median(warmFloors);
    const Timing warm = Median(warmLoads);
    std::printf("visible %d of %d from the shared thumbnail cache (%llu of %d served from it, "
                "median of %d runs):\n",
                kVisible, kFiles, static_cast<unsigned long long>(hits), kVisible, runs);
    std::printf("  wall:      loader %.1f ms; floor (1/%d decode) %.0f ms; ratio %.3f "
                "(goal 0.10)\n",
                warm.wall, kShrink, warmFloor.wall, warm.wall / warmFloor.wall);
    std::printf("  processor: loader %.1f ms; floor %.0f ms; ratio %.3f\n", warm.processor,
                warmFloor.processor, warm.processor / warmFloor.processor);

    // HEIC phone photos, cold, against libvips' own decoder.
    PrepareHeicFolder(folder, kVisible);
    std::vector<std::string> phones;
    for (int i = 0; i < kVisible; ++i)
        phones.push_back(FilePath(folder / "heic", i, "heic"));
    SharedThumbnails::SetWriting(false);
    EmptySharedCache();
    FloorRun(phones, DecodeHeif);
    LoaderRun(phones, &resident);
    std::vector<Timing> heifFloors, heifLoads;
    for (int run = 0; run < runs; ++run) {
        heifFloors.push_back(FloorRun(phones, DecodeHeif));
        heifLoads.push_back(LoaderRun(phones, &resident));
    }
    SharedThumbnails::SetWriting(true);
    const Timing heifFloor = Median(heifFloors);
    const Timing heif = Median(heifLoads);
    std::printf("visible %d HEIC photos of 4032x3024 at %dx%d (median of %d runs):\n", kVisible,
                kThumbnailBox.width(), kThumbnailBox.height(), runs);
    std::printf("  wall:      loader %.0f ms; heifload (%d threads) %.0f ms; ratio %.2f\n",
                heif.wall, kDecodeThreads, heifFloor.wall, heif.wall / heifFloor.wall);
    std::printf("  processor: loader %.0f ms; heifload %.0f ms; ratio %.2f\n", heif.processor,
                heifFloor.processor, heif.processor / heifFloor.processor);
    std::printf("  threads at most (before): loader %.0f (%.0f); heifload %.0f (%.0f); peak "
                "resident memory: loader %.0f MiB; heifload %.0f MiB\n",
                heif.peakThreads, heif.threadsBefore, heifFloor.peakThreads,
                heifFloor.threadsBefore, heif.peakMiB, heifFloor.peakMiB);
    std::printf("  GUI thread's longest gap while loading: %.0f ms (target under 50)\n",
                heif.stallMs);

    EmptySharedCache();
    BudgetPass(folder);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory of the process: %.0f MiB\n", usage.ru_maxrss / 1024.0);
    return 0;
}

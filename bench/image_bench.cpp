// Thumbnail and print-canvas speed and memory of the image object against
// libvips' own thumbnailer, on one 6000 x 4000 camera-like JPEG (quality 92)
// that the benchmark writes first; and the pictures that used to be refused
// or decoded whole: a 60-megapixel progressive camera JPEG (9504 x 6336,
// colour at half size) and run-length BMPs of 5000 x 5000 and 8000 x 8000.
//
//   image_bench [Google Benchmark flags]
//
// In-process cases time the object created by ProgID (new object, path,
// thumbnail or fit + save) against vips_thumbnail in the same process.
// Process cases run each side as its own program once per iteration
// (this program re-run with --run-once, against vipsthumbnail and
// `vips thumbnail`), and report the child's peak resident memory.
#include "CameraLikeJpeg.h"
#include "ChildPeak.h"
#include "Fixtures.h"
#include "ImagingSession.h"
#include "VipsImageHandle.h"
#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>
#include <vips/vips.h>

using namespace lumetra;
using namespace lumetra::image;
using lumetra::bench::ChildRun;
using lumetra::bench::MeasureCommand;
using lumetra::bench::RunMeasured;
using lumetra::bench::WriteCameraLikeJpeg;

namespace {

constexpr int kThumbnailBox = 160;
constexpr int kCanvasWidth = 1800;
constexpr int kCanvasHeight = 1200;
constexpr int kCanvasQuality = 84;
// The image object may take at most this much longer than libvips itself.
constexpr double kSpeedTarget = 1.2;

// Paths shared by the cases, because benchmark functions take nothing but their State. main fills
// them once before the first case, and they are read-only after that.
struct Files {
    std::string folder;
    std::string picture;
    std::string camera60mp;
    std::string bmp5000;
    std::string bmp8000;
    // Absolute path of the running program, needed to start it again as a child.
    std::string self;
} files;

// Exit handler registered by main. `files` is built before main starts, so it is destroyed after
// this handler has run and the folder name is still readable here.
void RemoveFolder() {
    if (files.folder.empty())
        return;
    // The error_code form reports a failed removal without throwing; an exception leaving an exit
    // handler would end the program through std::terminate.
    std::error_code ignored;
    std::filesystem::remove_all(files.folder, ignored);
}

// Ends the program through std::exit, not abort, so that RemoveFolder still runs once it has been
// registered.
void Fail(const char* what) {
    std::fprintf(stderr, "image_bench: %s: %s\n", what, vips_error_buffer());
    std::exit(2);
}

// --- the two operations, as the program runs them --------------------------

bool LumetraThumbnail(const std::string& path) {
    // A new object for each call, so no decoded picture can be carried from one iteration to the
    // next inside the object.
    ComPtr<ILumetraImage> image;
    if (CreateInstance(kImageProgId, &image) != S_OK)
        return false;
    if (image->put_PathName(path) != S_OK)
        return false;
    HBITMAP bitmap = nullptr;
    LONG width = 0, height = 0;
    if (image->GetThumbnailImage(kThumbnailBox, kThumbnailBox, 0xFFFFFF, 0, &bitmap, &width,
                                 &height) != S_OK)
        return false;
    // The bitmap arrives as a raw pointer outside ComPtr. Without this release the timing loop
    // would keep one more bitmap per iteration.
    bitmap->Release();
    return true;
}

// Setting the path alone: what a folder view pays before it shows anything.
bool LumetraPathSet(const std::string& path, HRESULT expected) {
    ComPtr<ILumetraImage> image;
    // A failed creation gives false even when `expected` is itself a failure code, so a missing
    // object can't pass for a picture that was refused.
    if (CreateInstance(kImageProgId, &image) != S_OK)
        return false;
    return image->put_PathName(path) == expected;
}

// Fits the picture to the canvas and saves it, the full path from file to file. The target is
// overwritten on each call, so the folder doesn't grow with the iteration count.
bool LumetraPrintCanvas(const std::string& path, const std::string& target) {
    ComPtr<ILumetraImage> image;
    if (CreateInstance(kImageProgId, &image) != S_OK)
        return false;
    if (image->put_PathName(path) != S_OK)
        return false;
    // The right and bottom edges equal the width and height because the rectangle starts at 0, 0.
    RECT canvas{0, 0, kCanvasWidth, kCanvasHeight};
    if (image->FitToCanevas(&canvas, nullptr, 300, 300, 0xFFFFFF, 1, 1) != S_OK)
        return false;
    return image->SaveAsJpeg(target, kCanvasQuality) == S_OK;
}

// The libvips side of the thumbnail case, brought to finished pixels in memory.
bool VipsThumbnailInProcess(const std::string& path) {
    VipsImage* thumbnail = nullptr;
    // The optional arguments are name and value pairs ended by nullptr; without that end mark
    // libvips would read past the list. A non-zero result means failure, with no image to release.
    if (vips_thumbnail(path.c_str(), &thumbnail, kThumbnailBox, "height", kThumbnailBox, nullptr))
        return false;
    std::size_t size = 0;
    // libvips works lazily: vips_thumbnail mainly sets up the pipeline, and asking for the pixels
    // makes it run. Without this step the case would time little more than opening the file.
    void* pixels = vips_image_write_to_memory(thumbnail, &size);
    g_free(pixels);
    g_object_unref(thumbnail);
    return pixels != nullptr;
}

// The libvips side of the print canvas case. Saving is what pulls the pixels through the pipeline,
// so decoding, resizing and encoding all fall within the timed call.
bool VipsCanvasInProcess(const std::string& path, const std::string& target) {
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail(path.c_str(), &thumbnail, kCanvasWidth, "height", kCanvasHeight, nullptr))
        return false;
    int failed = vips_jpegsave(thumbnail, target.c_str(), "Q", kCanvasQuality, nullptr);
    // Released before the result is returned, so a failed save doesn't keep the image either.
    g_object_unref(thumbnail);
    return failed == 0;
}

// --- separate programs -------------------------------------------------------

// Runs a program through this program's --measure mode (see ChildPeak.h).
ChildRun RunProgram(const std::vector<std::string>& args) {
    ChildRun run;
    if (!RunMeasured(files.self, args, {}, &run)) {
        std::fprintf(stderr, "image_bench: %s failed\n", args[0].c_str());
        std::exit(2);
    }
    return run;
}

// Reports the child's own time instead of the loop's, so cases using this must be registered with
// UseManualTime.
void TimeProgram(benchmark::State& state, const std::vector<std::string>& args) {
    double peak = 0;
    for (auto _ : state) {
        ChildRun run = RunProgram(args);
        state.SetIterationTime(run.seconds);
        // The highest peak of the iterations counts, not their average: 64.0, 66.5 and 65.0 MiB
        // give 66.5.
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_MiB"] = peak;
}

// Builds a path in the temporary folder, so results written there vanish with it at exit.
std::string Output(const char* name) {
    return files.folder + "/" + name;
}

// --- benchmarks --------------------------------------------------------------

void Thumbnail_Lumetra(benchmark::State& state) {
    // SkipWithError marks the run as failed and ReportRuns then leaves it out, so a broken case
    // appears as -1 in the summary and not as a very fast one.
    for (auto _ : state)
        if (!LumetraThumbnail(files.picture))
            state.SkipWithError("thumbnail failed");
}

void Thumbnail_vips_thumbnail(benchmark::State& state) {
    for (auto _ : state)
        if (!VipsThumbnailInProcess(files.picture))
            state.SkipWithError("vips_thumbnail failed");
}

void PrintCanvas_Lumetra(benchmark::State& state) {
    for (auto _ : state)
        if (!LumetraPrintCanvas(files.picture, Output("canvas.jpg")))
            state.SkipWithError("print canvas failed");
}

void PrintCanvas_vips_thumbnail(benchmark::State& state) {
    for (auto _ : state)
        if (!VipsCanvasInProcess(files.picture, Output("vips-canvas.jpg")))
            state.SkipWithError("vips_thumbnail failed");
}

void Camera60mpThumbnail_Lumetra(benchmark::State& state) {
    for (auto _ : state)
        if (!LumetraThumbnail(files.camera60mp))
            state.SkipWithError("thumbnail failed");
}

// The counterpart of the case above on the progressive picture; the summary prints both times side
// by side, without a target.
void Camera60mpThumbnail_vips_thumbnail(benchmark::State& state) {
    for (auto _ : state)
        if (!VipsThumbnailInProcess(files.camera60mp))
            state.SkipWithError("vips_thumbnail failed");
}

void Camera60mpThumbnailProcess_Lumetra(benchmark::State& state) {
    TimeProgram(state, {files.self, "--run-once", "thumbnail", files.camera60mp});
}

void Bmp5000PathSet_Lumetra(benchmark::State& state) {
    for (auto _ : state)
        if (!LumetraPathSet(files.bmp5000, S_OK))
            state.SkipWithError("path refused");
}

void Bmp8000PathSet_Lumetra(benchmark::State& state) {
    // Refused from its header: more pixels than a BMP may cost to decode.
    for (auto _ : state)
        if (!LumetraPathSet(files.bmp8000, E_FAIL))
            state.SkipWithError("path accepted");
}

void Bmp5000ThumbnailProcess_Lumetra(benchmark::State& state) {
    TimeProgram(state, {files.self, "--run-once", "thumbnail", files.bmp5000});
}

void ThumbnailProcess_Lumetra(benchmark::State& state) {
    // The child receives the picture's path and doesn't write one of its own, because main handles
    // --run-once before the setup.
    TimeProgram(state, {files.self, "--run-once", "thumbnail", files.picture});
}

void ThumbnailProcess_vipsthumbnail(benchmark::State& state) {
    // The box is passed as text, "160x160", made from the constant the in-process cases use, so
    // the two kinds of run can't drift apart.
    TimeProgram(state, {"vipsthumbnail", files.picture, "--size",
                        std::to_string(kThumbnailBox) + "x" + std::to_string(kThumbnailBox), "-o",
                        Output("vipsthumbnail.jpg")});
}

void PrintCanvasProcess_Lumetra(benchmark::State& state) {
    TimeProgram(state, {files.self, "--run-once", "canvas", files.picture, Output("canvas-p.jpg")});
}

void PrintCanvasProcess_vips_thumbnail(benchmark::State& state) {
    // The bracketed suffix is libvips' way of giving save options with a file name: "[Q=84]" sets
    // the same quality the object is asked for.
    TimeProgram(state, {"vips", "thumbnail", files.picture,
                        Output("vips-canvas-p.jpg") + "[Q=" + std::to_string(kCanvasQuality) + "]",
                        std::to_string(kCanvasWidth), "--height", std::to_string(kCanvasHeight)});
}

// Collects mean times to print the ratios against the targets at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    // Prints the usual console lines first, then stores the figures by name. A later entry
    // replaces an earlier one, so with repetitions the mean has the last word over the single
    // runs.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Failed or empty runs leave no entry, which PrintSummary shows as -1.
            if (run.error_occurred || run.iterations == 0)
                continue;
            // Of the aggregates only the mean is kept; the median or deviation would otherwise
            // overwrite it under the same name.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "mean")
                continue;
            // The bare registered name, without the suffixes for minimum time or manual time that
            // the console shows.
            std::string name = run.run_name.function_name;
            // GetAdjustedRealTime answers per iteration in the case's own unit. The division is
            // right only for kMillisecond, which main's registrations all set: 25 ms becomes
            // 0.025.
            seconds[name] = run.GetAdjustedRealTime() / 1e3; // reported in ms
            auto peak = run.counters.find("peak_MiB");
            if (peak != run.counters.end())
                peakMiB[name] = peak->second;
        }
    }

    void PrintSummary() const {
        auto ratio = [this](const char* ours, const char* theirs) {
            auto a = seconds.find(ours), b = seconds.find(theirs);
            return (a == seconds.end() || b == seconds.end() || b->second == 0)
                       ? -1.0
                       : a->second / b->second;
        };
        auto line = [&](const char* what, const char* ours, const char* theirs, double target) {
            double r = ratio(ours, theirs);
            std::printf("%-44s %6.2f x   (target <= %.1f x) %s\n", what, r, target,
                        r >= 0 && r <= target ? "met" : "NOT MET");
        };
        std::printf("\nSummary (time ratio Lumetra / libvips, lower is better)\n");
        line("thumbnail 160x160, in process", "Thumbnail_Lumetra", "Thumbnail_vips_thumbnail",
             kSpeedTarget);
        line("thumbnail 160x160, as programs", "ThumbnailProcess_Lumetra",
             "ThumbnailProcess_vipsthumbnail", kSpeedTarget);
        line("print canvas 1800x1200 q84, in process", "PrintCanvas_Lumetra",
             "PrintCanvas_vips_thumbnail", kSpeedTarget);
        line("print canvas 1800x1200 q84, as programs", "PrintCanvasProcess_Lumetra",
             "PrintCanvasProcess_vips_thumbnail", kSpeedTarget);
        auto peak = [this](const char* name) {
            auto it = peakMiB.find(name);
            return it == peakMiB.end() ? -1.0 : it->second;
        };
        std::printf(
            "peak memory, thumbnail program:    Lumetra %6.1f MiB, vipsthumbnail %6.1f MiB\n",
            peak("ThumbnailProcess_Lumetra"), peak("ThumbnailProcess_vipsthumbnail"));
        double canvasPeak = peak("PrintCanvasProcess_Lumetra");
        std::printf("peak memory, print canvas program: Lumetra %6.1f MiB, vips thumbnail %6.1f MiB"
                    "   (target < 250 MiB) %s\n",
                    canvasPeak, peak("PrintCanvasProcess_vips_thumbnail"),
                    canvasPeak >= 0 && canvasPeak < 250 ? "met" : "NOT MET");
        auto ms = [this](const char* name) {
            auto it = seconds.find(name);
            return it == seconds.end() ? -1.0 : it->second * 1e3;
        };
        std::printf("60 MP progressive JPEG thumbnail: Lumetra %7.1f ms, vips_thumbnail %7.1f ms;"
                    " as a program %7.1f ms, peak %6.1f MiB\n",
                    ms("Camera60mpThumbnail_Lumetra"), ms("Camera60mpThumbnail_vips_thumbnail"),
                    ms("Camera60mpThumbnailProcess_Lumetra"),
                    peak("Camera60mpThumbnailProcess_Lumetra"));
        std::printf("RLE BMP path set: 5000 x 5000 %7.3f ms, 8000 x 8000 (refused) %7.3f ms;"
                    " 5000 x 5000 thumbnail as a program %7.1f ms, peak %6.1f MiB\n",
                    ms("Bmp5000PathSet_Lumetra"), ms("Bmp8000PathSet_Lumetra"),
                    ms("Bmp5000ThumbnailProcess_Lumetra"), peak("Bmp5000ThumbnailProcess_Lumetra"));
    }

private:
    // Keyed by registered case name, in seconds per iteration.
    std::map<std::string, double> seconds;
    std::map<std::string, double> peakMiB;
};

// The work of a --run-once child: one operation, with success told by the exit code alone. The
// usage text goes to standard error because standard output is the pipe RunProgram parses.
int RunOnce(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[2], "thumbnail") == 0)
        return LumetraThumbnail(argv[3]) ? 0 : 1;
    if (argc >= 5 && std::strcmp(argv[2], "canvas") == 0)
        return LumetraPrintCanvas(argv[3], argv[4]) ? 0 : 1;
    std::fprintf(stderr, "usage: image_bench --run-once thumbnail PICTURE | canvas PICTURE OUT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return MeasureCommand(argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "--run-once") == 0)
        return RunOnce(argc, argv);

    // Flags first: --help prints and ends the program here, before any
    // picture is written.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    // The in-process libvips cases need the library started; the object
    // would start it too.
    if (!ImagingSession::Acquire())
        Fail("start");
    files.self = std::filesystem::read_symlink("/proc/self/exe").string();
    char pattern[] = "/tmp/lumetra-image-bench-XXXXXX";
    if (!mkdtemp(pattern))
        Fail("mkdtemp");
    files.folder = pattern;
    // Whatever way the program ends, the pictures go with it.
    std::atexit(RemoveFolder);
    files.picture = files.folder + "/camera.jpg";
    std::printf("writing a 6000 x 4000 camera-like JPEG (quality 92)...\n");
    WriteCameraLikeJpeg(files.picture, 6000, 4000, false);
    std::printf("%s: %.1f MB\n", files.picture.c_str(),
                std::filesystem::file_size(files.picture) / 1e6);
    files.camera60mp = files.folder + "/camera-60mp.jpg";
    std::printf("writing a 9504 x 6336 progressive camera-like JPEG...\n");
    WriteCameraLikeJpeg(files.camera60mp, 9504, 6336, true);
    std::printf("%s: %.1f MB\n", files.camera60mp.c_str(),
                std::filesystem::file_size(files.camera60mp) / 1e6);
    files.bmp5000 = files.folder + "/stripes-5000.bmp";
    files.bmp8000 = files.folder + "/stripes-8000.bmp";
    fixtures::WriteBytes(files.bmp5000, fixtures::BmpBytes(5000, 5000, true));
    fixtures::WriteBytes(files.bmp8000, fixtures::BmpBytes(8000, 8000, true));

    // Side by side, each pair one after the other.
    benchmark::RegisterBenchmark("Thumbnail_Lumetra", Thumbnail_Lumetra)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark("Thumbnail_vips_thumbnail", Thumbnail_vips_thumbnail)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark("PrintCanvas_Lumetra", PrintCanvas_Lumetra)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    benchmark::RegisterBenchmark("PrintCanvas_vips_thumbnail", PrintCanvas_vips_thumbnail)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MinTime(3);
    struct Named {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Named inProcess[] = {
        {"Camera60mpThumbnail_Lumetra", Camera60mpThumbnail_Lumetra},
        {"Camera60mpThumbnail_vips_thumbnail", Camera60mpThumbnail_vips_thumbnail},
        {"Bmp5000PathSet_Lumetra", Bmp5000PathSet_Lumetra},
        {"Bmp8000PathSet_Lumetra", Bmp8000PathSet_Lumetra},
    };
    for (const Named& b : inProcess)
        benchmark::RegisterBenchmark(b.name, b.run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(3);
    const Named asPrograms[] = {
        {"Camera60mpThumbnailProcess_Lumetra", Camera60mpThumbnailProcess_Lumetra},
        {"Bmp5000ThumbnailProcess_Lumetra", Bmp5000ThumbnailProcess_Lumetra},
    };
    for (const Named& b : asPrograms)
        benchmark::RegisterBenchmark(b.name, b.run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(5);
    for (auto* fn : {ThumbnailProcess_Lumetra, ThumbnailProcess_vipsthumbnail}) {
        const char* name = fn == ThumbnailProcess_Lumetra ? "ThumbnailProcess_Lumetra"
                                                          : "ThumbnailProcess_vipsthumbnail";
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
    }
    for (auto* fn : {PrintCanvasProcess_Lumetra, PrintCanvasProcess_vips_thumbnail}) {
        const char* name = fn == PrintCanvasProcess_Lumetra ? "PrintCanvasProcess_Lumetra"
                                                            : "PrintCanvasProcess_vips_thumbnail";
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(10);
    }
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary();
    benchmark::Shutdown();
    return 0;
}

// How soon an abort stops a print file being made from a 100-megapixel
// camera-like JPEG (12240 x 8160): the image object fits it onto a
// 5400 x 3600 canvas (45 x 30 cm at 300 dpi) and saves it at quality 84, as
// the upload page does before each picture goes out; another thread sets
// the object's abort flag after a given time.
//
//   print_abort_bench [Google Benchmark flags]
//
// PrintFile_Whole times the whole preparation. PrintFile_AbortAfter/N sets
// the flag N ms after the start and reports, as its time, how long the call
// took to end after that (target: under 500 ms wherever it is stopped).
#include "CameraLikeJpeg.h"
#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vips/vips.h>

using namespace lumetra;
using namespace lumetra::image;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPictureWidth = 12240;
constexpr int kPictureHeight = 8160;
constexpr RECT kCanvas{0, 0, 5400, 3600};
constexpr int kQuality = 84;

std::string folder;
std::string picture;
double worstAbortMs = 0;

void RemoveFolder() {
    if (!folder.empty())
        std::filesystem::remove_all(folder);
}

// Fit and save as the upload page does; the save is skipped once the fit
// failed. The result of the last call made.
HRESULT MakePrintFile(const LONG* abortFlag) {
    ComPtr<ILumetraImage> image;
    if (CreateInstance(kImageProgId, &image) != S_OK)
        return E_FAIL;
    ComPtr<ILumetraImageInternal> control;
    if (image.As(&control) != S_OK)
        return E_NOINTERFACE;
    control->put_AbortFlag(abortFlag);
    HRESULT hr = image->put_PathName(picture);
    if (hr == S_OK)
        hr = image->FitToCanevas(&kCanvas, nullptr, 300, 300, 0xFFFFFF, 1, 1);
    if (hr == S_OK)
        hr = image->SaveAsJpeg(folder + "/print.jpg", kQuality);
    return hr;
}

void PrintFile_Whole(benchmark::State& state) {
    for (auto _ : state) {
        LONG never = 0;
        if (MakePrintFile(&never) != S_OK)
            state.SkipWithError("the print file was not made");
    }
}

void PrintFile_AbortAfter(benchmark::State& state) {
    const auto delay = std::chrono::milliseconds(state.range(0));
    for (auto _ : state) {
        LONG flag = 0;
        std::atomic<bool> done{false};
        HRESULT result = S_OK;
        Clock::time_point ended;
        std::thread work([&] {
            result = MakePrintFile(&flag);
            ended = Clock::now();
            done = true;
        });
        std::this_thread::sleep_for(delay);
        const Clock::time_point asked = Clock::now();
        std::atomic_ref<LONG>(flag).store(1);
        work.join();
        const double ms = done && ended > asked
                              ? std::chrono::duration<double, std::milli>(ended - asked).count()
                              : 0.0;
        state.SetIterationTime(ms / 1e3);
        worstAbortMs = std::max(worstAbortMs, ms);
        state.counters["aborted"] = result == E_ABORT ? 1 : 0;
    }
}

BENCHMARK(PrintFile_Whole)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PrintFile_AbortAfter)
    ->Arg(50)
    ->Arg(300)
    ->Arg(700)
    ->Arg(1200)
    ->Arg(1700)
    ->Arg(2400)
    ->Arg(3200)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (VIPS_INIT(argv[0]))
        return 2;
    char pattern[] = "/tmp/lumetra-print-abort-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return 2;
    folder = pattern;
    std::atexit(RemoveFolder);
    picture = folder + "/camera-100mp.jpg";
    std::printf("writing a %d x %d camera-like JPEG...\n", kPictureWidth, kPictureHeight);
    lumetra::bench::WriteCameraLikeJpeg(picture, kPictureWidth, kPictureHeight, false);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nslowest end after the abort: %.1f ms   (target < 500 ms) %s\n", worstAbortMs,
                worstAbortMs < 500 ? "met" : "NOT MET");
    return 0;
}

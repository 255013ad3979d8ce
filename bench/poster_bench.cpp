// Peak memory of a poster's print file: a 108-megapixel camera-like JPEG
// (12000 x 9000) made into the print file of a 50 x 75 cm poster at 300 dpi
// (8858 x 5906, quality 84) by the image object, fitted and saved as the
// order does, against a streamed `vips resize` of the same file to the same
// size and quality, each as a program of its own with the same libvips
// thread count, side by side in one run.
//
//   poster_bench [--threads N,M,...] [--runs R] [--keep FOLDER]
//
// Three photos: a landscape one; a phone's portrait (stored on its side,
// EXIF orientation 6) on a portrait canvas turned for the lab; and a portrait
// stored upright on the same canvas. Each pair runs R times (default 3) at
// each thread count (default 2 and all cores); the medians and their ratio
// are printed (target: at most 1.5 x). --keep writes the print files into
// FOLDER and keeps them, to compare two builds' pixels.
//
//   poster_bench --print PICTURE TARGET WIDTH HEIGHT
// makes one print file and is what the benchmark measures.
#include "CameraLikeJpeg.h"
#include "ChildPeak.h"
#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <vips/vips.h>

using namespace lumetra;
using namespace lumetra::image;
using lumetra::bench::ChildRun;

namespace {

constexpr int kLongSide = 12000;
constexpr int kShortSide = 9000;
// 75 x 50 cm at 300 dpi.
constexpr int kCanvasLong = 8858;
constexpr int kCanvasShort = 5906;
constexpr int kDpi = 300;
constexpr int kQuality = 84; // what the order uses at 300 dpi
constexpr double kTarget = 1.5;

struct Photo {
    const char* name;
    std::string path;
    int canvasWidth;
    int canvasHeight;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "poster_bench: %s\n", what.c_str());
    std::exit(2);
}

// Fit and save through the image object, as the order's print file
// preparation does.
int MakePrintFile(const std::string& picture, const std::string& target, int width, int height) {
    ComPtr<ILumetraImage> image;
    if (CreateInstance(kImageProgId, &image) != S_OK || image->put_PathName(picture) != S_OK)
        return 1;
    RECT canvas{0, 0, width, height};
    if (image->FitToCanevas(&canvas, nullptr, kDpi, kDpi, 0xFFFFFF, 1, 1) != S_OK)
        return 1;
    return image->SaveAsJpeg(target, kQuality) == S_OK ? 0 : 1;
}

void SetOrientation(const std::string& path, int orientation) {
    auto image = Exiv2::ImageFactory::open(path);
    image->readMetadata();
    image->exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
    image->writeMetadata();
}

std::vector<int> ParseThreads(const char* list) {
    std::vector<int> counts;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        counts.push_back(std::atoi(item.c_str()));
    return counts;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Pair {
    double oursMiB, vipsMiB, oursSeconds, vipsSeconds;
};

Pair MeasurePair(const std::string& self, const Photo& photo, const std::string& folder,
                 int threads, int runs) {
    const std::vector<std::string> env = {"VIPS_CONCURRENCY=" + std::to_string(threads)};
    const std::string ours = folder + "/" + photo.name + "-print.jpg";
    const std::string theirs =
        folder + "/" + photo.name + "-vips.jpg[Q=" + std::to_string(kQuality) + "]";
    // The floor does the same scaling, without a canvas or a turn.
    const double scale = static_cast<double>(kCanvasLong) / kLongSide;
    std::vector<double> oursMiB, vipsMiB, oursSeconds, vipsSeconds;
    for (int i = 0; i < runs; ++i) {
        ChildRun a, b;
        if (!lumetra::bench::RunMeasured(self,
                                         {self, "--print", photo.path, ours,
                                          std::to_string(photo.canvasWidth),
                                          std::to_string(photo.canvasHeight)},
                                         env, &a))
            Fail(std::string("the print file of ") + photo.name + " was not made");
        if (!lumetra::bench::RunMeasured(
                self, {"vips", "resize", photo.path, theirs, std::to_string(scale)}, env, &b))
            Fail("vips resize failed");
        oursMiB.push_back(a.peakMiB);
        vipsMiB.push_back(b.peakMiB);
        oursSeconds.push_back(a.seconds);
        vipsSeconds.push_back(b.seconds);
    }
    return {Median(oursMiB), Median(vipsMiB), Median(oursSeconds), Median(vipsSeconds)};
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0)
        return lumetra::bench::MeasureCommand(argv + 2);
    if (argc == 6 && std::strcmp(argv[1], "--print") == 0)
        return MakePrintFile(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]));

    std::vector<int> threads = {2, static_cast<int>(std::thread::hardware_concurrency())};
    int runs = 3;
    std::string kept;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--threads") == 0)
            threads = ParseThreads(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--keep") == 0)
            kept = argv[i + 1];
        else
            Fail(std::string("unknown option ") + argv[i]);
    }
    if (VIPS_INIT(argv[0]))
        Fail("libvips did not start");
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string folder = kept;
    if (folder.empty()) {
        char pattern[] = "/tmp/lumetra-poster-bench-XXXXXX";
        if (!mkdtemp(pattern))
            Fail("mkdtemp");
        folder = pattern;
    } else {
        std::filesystem::create_directories(folder);
    }

    std::vector<Photo> photos = {
        {"landscape", folder + "/landscape.jpg", kCanvasLong, kCanvasShort},
        {"phone-portrait", folder + "/phone-portrait.jpg", kCanvasShort, kCanvasLong},
        {"upright-portrait", folder + "/upright-portrait.jpg", kCanvasShort, kCanvasLong},
    };
    std::printf("writing three 108-megapixel camera-like JPEGs...\n");
    lumetra::bench::WriteCameraLikeJpeg(photos[0].path, kLongSide, kShortSide, false);
    lumetra::bench::WriteCameraLikeJpeg(photos[1].path, kLongSide, kShortSide, false);
    SetOrientation(photos[1].path, 6);
    lumetra::bench::WriteCameraLikeJpeg(photos[2].path, kShortSide, kLongSide, false);

    std::printf("\n%-18s %7s %12s %12s %7s %10s %10s\n", "photo", "threads", "ours MiB", "vips MiB",
                "ratio", "ours s", "vips s");
    bool met = true;
    for (int count : threads) {
        for (const Photo& photo : photos) {
            const Pair pair = MeasurePair(self, photo, folder, count, runs);
            const double ratio = pair.oursMiB / pair.vipsMiB;
            met = met && ratio <= kTarget;
            std::printf("%-18s %7d %12.1f %12.1f %6.2fx %10.2f %10.2f  %s\n", photo.name, count,
                        pair.oursMiB, pair.vipsMiB, ratio, pair.oursSeconds, pair.vipsSeconds,
                        ratio <= kTarget ? "met" : "NOT MET");
        }
    }
    std::printf("\npeak memory ratio target: at most %.1f x (medians of %d runs) - %s\n", kTarget,
                runs, met ? "met" : "NOT MET");
    if (kept.empty())
        std::filesystem::remove_all(folder);
    return 0;
}

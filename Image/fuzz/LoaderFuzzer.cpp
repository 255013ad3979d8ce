// Feeds arbitrary bytes to the image object as a picture file and drives it
// the way the program does. Any crash, sanitizer report, hang or excessive
// memory use is a finding.
#include "CLumetraImage.h"
#include "ImagingSession.h"
#include "lumetra/Object.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vips/vips.h>

using namespace lumetra;
using namespace lumetra::image;

namespace {

std::string ScratchFolder() {
    return access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

const std::string& InputPath() {
    static const std::string path =
        ScratchFolder() + "/lumetra-fuzz-" + std::to_string(getpid()) + ".img";
    return path;
}

const std::string& OutputPath() {
    static const std::string path =
        ScratchFolder() + "/lumetra-fuzz-" + std::to_string(getpid()) + ".jpg";
    return path;
}

void Quiet(const gchar*, GLogLevelFlags, const gchar*, gpointer) {
}

void RemoveScratchFiles() {
    std::remove(InputPath().c_str());
    std::remove(OutputPath().c_str());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ImagingSession::Acquire();
    vips_concurrency_set(1);
    g_log_set_handler("VIPS", static_cast<GLogLevelFlags>(G_LOG_LEVEL_WARNING), Quiet, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(InputPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // libFuzzer may end the process without running exit handlers, so each
    // input cleans up after itself.
    struct Cleanup {
        ~Cleanup() { RemoveScratchFiles(); }
    } cleanup;
    auto image = MakeObject<CLumetraImage>();
    if (image->put_PathName(InputPath()) != S_OK)
        return 0;

    std::string model;
    DATE date = 0;
    image->get_CameraModel(&model);
    image->get_DatePictureTaken(&date);

    HBITMAP bitmap = nullptr;
    if (image->GetThumbnailImage(48, 48, 0x00FFFFFF, size & 1, &bitmap, nullptr, nullptr) == S_OK)
        bitmap->Release();

    RECT canvas{0, 0, 40, 60};
    RECT clip{3, 2, 30, 20};
    if (image->FitToCanevas(&canvas, (size & 2) ? &clip : nullptr, 300, 300, 0, 1, 1) == S_OK)
        image->SaveAsJpeg(OutputPath(), 80);
    return 0;
}

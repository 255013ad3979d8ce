#include "orbisend/ordering/PhotoProbe.h"

#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "lumetra/image/LumetraImage.h"
#include "orbisend/ordering/FileProblem.h"
#include "orbisend/ordering/PhotoCheck.h"
#include "orbisend/ordering/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace orbisend {

using namespace lumetra;

namespace {

PhotoProbe Probe(const PhotoChoice& photo) {
    PhotoProbe probe;
    if (!FileProblem(photo.path, "a photo").empty())
        return probe;
    ComPtr<image::ILumetraImage> picture;
    ComPtr<image::ILumetraImageRotation> turn;
    if (Failed(CreateInstance(image::kImageVersionIndependentProgId, &picture)) ||
        Failed(picture->put_PathName(photo.path)) || Failed(DecodePhotoSmall(picture.Get())) ||
        Failed(picture.As(&turn)) || Failed(turn->put_Rotation(photo.rotation)) ||
        Failed(picture->get_Width(&probe.width)) || Failed(picture->get_Height(&probe.height)))
        return probe;
    probe.good = true;
    return probe;
}

} // namespace

std::vector<PhotoProbe> ProbePhotos(const std::vector<PhotoChoice>& choices) {
    std::vector<PhotoProbe> probes(choices.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < choices.size(); i = next++)
            probes[i] = Probe(choices[i]);
    };
    std::vector<std::thread> threads;
    const std::size_t wanted = std::min<std::size_t>(UsableCores(), choices.size());
    try {
        while (threads.size() + 1 < wanted)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: this one does the rest.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    return probes;
}

} // namespace orbisend

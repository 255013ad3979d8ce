#include "orbisend/ordering/PhotoCheck.h"

#include "lumetra/ComPtr.h"
#include "lumetra/Module.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/UsableCores.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace orbisend {

using namespace lumetra;

namespace {

constexpr ULONG kCheckSide = 32;

// A small picture still reads all of a JPEG's data, decoded at an eighth of
// its size: a tenth of the work of a whole decode.
HRESULT DecodeSmall(image::ILumetraImage* picture) {
    image::HBITMAP bitmap = nullptr;
    LONG width = 0;
    LONG height = 0;
    HRESULT hr =
        picture->GetThumbnailImage(kCheckSide, kCheckSide, 0xFFFFFF, 0, &bitmap, &width, &height);
    if (Succeeded(hr) && bitmap)
        bitmap->Release();
    return hr;
}

bool Decodes(const std::string& path) {
    if (path.empty())
        return false;
    ComPtr<image::ILumetraImage> picture;
    if (Failed(CreateInstance(image::kImageVersionIndependentProgId, &picture)) ||
        Failed(picture->put_PathName(path)))
        return false;
    return Succeeded(DecodeSmall(picture.Get()));
}

} // namespace

std::vector<bool> PhotosThatDecode(const std::vector<std::string>& paths) {
    // Not vector<bool>: each thread writes its own elements.
    std::vector<char> decodes(paths.size(), 0);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < paths.size(); i = next++)
            decodes[i] = Decodes(paths[i]) ? 1 : 0;
    };
    std::vector<std::thread> threads;
    const std::size_t wanted = std::min<std::size_t>(UsableCores(), paths.size());
    try {
        while (threads.size() + 1 < wanted)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: this one does the rest.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    return std::vector<bool>(decodes.begin(), decodes.end());
}

void CheckPhotoDecodes(image::ILumetraImage* picture, const std::string& path) {
    HRESULT hr = DecodeSmall(picture);
    if (Failed(hr))
        FailPhoto(path, "cannot be decoded (" + FailureReason(hr) + ")");
}

} // namespace orbisend

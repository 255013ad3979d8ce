#include "orbisend/ordering/PhotoCheck.h"

#include "orbisend/ordering/OrderFailure.h"

namespace orbisend {

using namespace lumetra;

namespace {

constexpr ULONG kCheckSide = 32;

} // namespace

// A small picture still reads all of a JPEG's data, decoded at an eighth of
// its size, which spares most of the work of a whole decode.
HRESULT DecodePhotoSmall(image::ILumetraImage* picture) {
    image::HBITMAP bitmap = nullptr;
    LONG width = 0;
    LONG height = 0;
    HRESULT hr =
        picture->GetThumbnailImage(kCheckSide, kCheckSide, 0xFFFFFF, 0, &bitmap, &width, &height);
    if (Succeeded(hr) && bitmap)
        bitmap->Release();
    return hr;
}

void CheckPhotoDecodes(image::ILumetraImage* picture, const std::string& path) {
    HRESULT hr = DecodePhotoSmall(picture);
    if (Failed(hr))
        FailPhoto(path, "cannot be decoded (" + FailureReason(hr) + ")");
}

} // namespace orbisend

#include "orbisend/ordering/PhotoCheck.h"

#include "orbisend/ordering/OrderFailure.h"

namespace orbisend {

using namespace lumetra;

namespace {

constexpr ULONG kCheckSide = 32;

} // namespace

void CheckPhotoDecodes(image::ILumetraImage* picture, const std::string& path) {
    image::HBITMAP bitmap = nullptr;
    LONG width = 0;
    LONG height = 0;
    HRESULT hr =
        picture->GetThumbnailImage(kCheckSide, kCheckSide, 0xFFFFFF, 0, &bitmap, &width, &height);
    if (Failed(hr))
        FailPhoto(path, "cannot be decoded (" + FailureReason(hr) + ")");
    bitmap->Release();
}

} // namespace orbisend

// A photo decoded in full before anything is ordered: its header may read
// well while its data is cut short or broken, and such a photo must stop the
// run before an order exists, not during the upload.
#pragma once

#include "lumetra/image/LumetraImage.h"

#include <string>

namespace orbisend {

// Decodes the whole photo once (as a small picture, which still reads all
// its data). Throws OrderFailure naming the photo when it cannot be decoded.
void CheckPhotoDecodes(lumetra::image::ILumetraImage* picture, const std::string& path);

// The decode CheckPhotoDecodes makes, without a failure of its own.
lumetra::HRESULT DecodePhotoSmall(lumetra::image::ILumetraImage* picture);

} // namespace orbisend

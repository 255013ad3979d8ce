// A photo decoded in full before anything is ordered: its header may read
// well while its data is cut short or broken, and such a photo must stop the
// run before an order exists, not during the upload.
#pragma once

#include "lumetra/image/LumetraImage.h"

#include <string>
#include <vector>

namespace orbisend {

// Decodes the whole photo once (as a small picture, which still reads all
// its data). Throws OrderFailure naming the photo when it cannot be decoded.
void CheckPhotoDecodes(lumetra::image::ILumetraImage* picture, const std::string& path);

// The same decode of every photo at once, on the usable cores: whether each
// decodes. A photo that does not is checked again with CheckPhotoDecodes on
// the caller's thread, whose failure then explains itself there.
std::vector<bool> PhotosThatDecode(const std::vector<std::string>& paths);

} // namespace orbisend

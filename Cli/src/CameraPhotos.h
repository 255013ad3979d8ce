// Photos named on a camera ("camera:N/PATH", "camera:N/*", N as `lumetra
// cameras` numbers the devices): fetched to a private temporary folder
// before the command reads them, the folder removed when the program ends.
#pragma once

#include "orbisend/ordering/PhotoPlan.h"

#include <string>
#include <vector>

namespace lumetra::cli {

using orbisend::PhotoChoice;

inline constexpr const char* kCameraPrefix = "camera:";

// The choices with every camera photo replaced by its fetched file (a "*"
// by all the device's photos, newest first); other choices stay as they are.
// Throws CliError naming the word on a device or photo that cannot be had.
std::vector<PhotoChoice> FetchCameraPhotos(std::vector<PhotoChoice> choices);

} // namespace lumetra::cli

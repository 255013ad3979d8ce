// Reading the camera model and the picture date out of kept metadata items.
#pragma once

#include "KeptMetadata.h"
#include "lumetra/Date.h"
#include "lumetra/Status.h"

#include <string>

namespace lumetra::image {

// S_FALSE and empty text without a Model item; its text when the item is
// ASCII (8-bit text is read as UTF-8 when it is valid UTF-8, else as
// Windows-1252); empty text and S_OK for any other type.
HRESULT CameraModelOf(const KeptMetadata& items, std::string* model);

// The first of DateTimeOriginal, DateTimeDigitized and DateTime whose value,
// read as "YYYY:MM:DD HH:MM:SS" (each field as far as its digits go, whatever
// the item's type), is a date. S_FALSE and 0 without any of them; when none
// holds a date that exists, the date conversion's status of the last.
HRESULT DatePictureTakenOf(const KeptMetadata& items, DATE* date);

} // namespace lumetra::image

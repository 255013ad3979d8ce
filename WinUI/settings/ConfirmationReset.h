// Forgets every remembered answer, including the work area's "ignore folder
// drops" switch that the folder question sets.
#pragma once

#include "settings/SettingsLocation.h"

#include <cstdint>
#include <lumetra/Status.h>

namespace orbisend {

lumetra::HRESULT ResetConfirmations(const SettingsLocation& location,
                                    std::int32_t* ignoreFolderDrop);

} // namespace orbisend

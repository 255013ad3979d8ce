/*
 * Empties the store of remembered answers, then zeroes the caller's switch and removes its stored
 * value. The last two steps run even when the store fails, and the status returned is the store's
 * alone.
 */
#include "settings/ConfirmationReset.h"

#include "settings/ConfirmationStore.h"
#include "settings/SettingsNames.h"
#include "settings/SettingsTable.h"

namespace orbisend {

lumetra::HRESULT ResetConfirmations(const SettingsLocation& location,
                                    std::int32_t* ignoreFolderDrop) {
    if (!ignoreFolderDrop)
        return lumetra::E_INVALIDARG;
    lumetra::HRESULT hr = ConfirmationStore(location.ConfirmationFolder()).Reset();
    *ignoreFolderDrop = 0;
    SettingsTable table;
    table.Number(names::kMainViewIgnoreFolderDrop, ignoreFolderDrop);
    table.Remove(location.KeyFolder());
    return hr;
}

} // namespace orbisend

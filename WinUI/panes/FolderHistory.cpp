/*
 * Hands out the latest folder, removing it unless it stands alone.
 */
#include "panes/FolderHistory.h"

namespace orbisend {

QString FolderHistory::TakeBack() {
    if (entries_.isEmpty())
        return {};
    return entries_.size() > 1 ? entries_.takeLast() : entries_.last();
}

} // namespace orbisend

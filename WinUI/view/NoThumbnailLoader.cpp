// Stands in for the thumbnail loader until its threads join the build: it
// loads nothing, so every item keeps its placeholder.
#include "workspace/CThumbnailLoader.h"
#include "workspace/ItemInfo.h"

namespace orbisend {

CThumbnailLoader::CThumbnailLoader() = default;
CThumbnailLoader::~CThumbnailLoader() = default;

std::uint64_t CThumbnailLoader::DefaultBudget() {
    return kMinimumBudget;
}

bool CThumbnailLoader::Start(std::uint64_t) {
    return true;
}

bool CThumbnailLoader::Stop() {
    return true;
}

void CThumbnailLoader::Request(ItemInfo* item, QSize size, lumetra::COLORREF, bool) {
    std::lock_guard hold(item->lock);
    item->thumbSize = size;
}

void CThumbnailLoader::Cancel(ItemInfo*) {
}

bool CThumbnailLoader::Forget(ItemInfo*) {
    return false;
}

void CThumbnailLoader::Reset(bool, bool) {
}

} // namespace orbisend

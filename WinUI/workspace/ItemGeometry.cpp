#include "ItemGeometry.h"

#include "orbisend/ordering/ProductGeometryRead.h"
#include "orbisend/ordering/QualityIndicator.h"
#include "settings/AppSettings.h"

namespace orbisend {

using lumetra::ComPtr;
using lumetra::net::ILumetraProduct;
using lumetra::net::ILumetraProductGroup;

namespace {

std::string GroupName(ILumetraProduct* product) {
    ComPtr<ILumetraProductGroup> group;
    std::string name;
    if (lumetra::Succeeded(product->get_ProductGroup(group.GetAddressOf())) && group)
        group->get_Name(&name);
    return name;
}

} // namespace

void ItemGeometry::SetProduct(ItemInfo* item, lumetra::net::ILumetraProductsCollection* products,
                              std::int32_t productId, const AppSettings& defaults) {
    ComPtr<ILumetraProduct> product;
    if (products && lumetra::Failed(products->Find(productId, product.GetAddressOf())))
        product = nullptr;
    std::string productName;
    lumetra::VARIANT_BOOL variable = 0;
    if (product) {
        product->get_Name(&productName);
        product->get_HasVariableWidth(&variable);
    }
    {
        // The price estimate reads product ids from its own thread.
        std::lock_guard lock(item->lock);
        // The id is stored even when the lookup found nothing, so the item can hold an id with a
        // null product.
        item->productId = productId;
        item->product = product;
    }
    item->productGroupName = product ? GroupName(product.Get()) : std::string();
    item->productName = productName;
    const bool wanted = item->savedVariableWidth.value_or(defaults.defaultUseVariableWidth != 0);
    item->useVariableWidth = variable != 0 && wanted;
    // The saved choice is used up only once a product is known; a call without one clears
    // useVariableWidth but leaves the choice for the next call.
    if (product)
        item->savedVariableWidth.reset();
    Update(item);
}

bool ItemGeometry::Update(ItemInfo* item) {
    ProductGeometry product;
    PrintGeometry geometry;
    std::int32_t quality = 0;
    // The order matters: each step reads what the one before it filled in, and && stops at the
    // first failure.
    bool ok = item->product &&
              lumetra::Succeeded(ReadProductGeometry(item->product.Get(), &product)) &&
              PrintGeometry::Compute({static_cast<std::int32_t>(item->imageRect.Width()),
                                      static_cast<std::int32_t>(item->imageRect.Height())},
                                     product, {item->whiteBorders, item->useVariableWidth},
                                     &geometry) == GeometryStatus::Ok &&
              QualityIndicator::Compute(geometry, &quality) == GeometryStatus::Ok;
    item->geometry = ok ? geometry : PrintGeometry{};
    item->quality = ok ? quality : 0;
    return ok;
}

bool ItemGeometry::UpdateKeepingCrop(ItemInfo* item) {
    const PrintGeometry before = item->geometry;
    const bool ok = Update(item);
    PrintGeometry& after = item->geometry;
    const bool moved = !item->cropOffset.isNull() || item->savedClip;
    if (ok && moved && after.imageRect == before.imageRect && after.canvas == before.canvas &&
        after.placement == before.placement) {
        after.clipRect = before.clipRect;
        after.cropAmounts = before.cropAmounts;
    } else {
        item->savedClip.reset();
    }
    return ok;
}

void ItemGeometry::Turn(ItemInfo* item, int quarterTurns) {
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0)
        return;
    {
        std::lock_guard lock(item->lock);
        item->rotation = (item->rotation + turns * 90) % 360;
        if (turns % 2 != 0) {
            const IntRect r = item->imageRect;
            item->imageRect = {r.left, r.top, r.left + static_cast<std::int32_t>(r.Height()),
                               r.top + static_cast<std::int32_t>(r.Width())};
        }
    }
    item->cropOffset = item->cropShift = QPoint();
    item->savedClip.reset();
    Update(item);
}

void ItemGeometry::ApplySavedCrop(ItemInfo* item) {
    if (!item->savedClip || !item->product)
        return;
    const IntRect saved = *item->savedClip;
    PrintGeometry& g = item->geometry;
    const IntRect& image = g.imageRect;
    // An empty canvas means that no geometry could be computed. The saved window must match the
    // computed one in size and may differ only in position.
    if (g.canvas.Width() <= 0 || saved.Width() != g.clipRect.Width() ||
        saved.Height() != g.clipRect.Height() || saved.left < image.left || saved.top < image.top ||
        saved.right > image.right || saved.bottom > image.bottom) {
        item->savedClip.reset();
        return;
    }
    // For an image of 3000 x 2000 and a saved window 100, 0, 2800, 2000 the amounts become 100, 0,
    // 200, 0. savedClip stays set, so UpdateKeepingCrop counts the item as moved.
    g.clipRect = saved;
    g.cropAmounts = {saved.left - image.left, saved.top - image.top, image.right - saved.right,
                     image.bottom - saved.bottom};
}

} // namespace orbisend

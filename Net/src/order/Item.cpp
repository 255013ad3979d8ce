#include "order/Item.h"

#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "lumetra/Guid.h"
#include "lumetra/Text.h"
#include "order/FileFacts.h"
#include "order/OrderItems.h"
#include "order/PriceRounding.h"

#include <algorithm>

namespace lumetra::net {

namespace {

HRESULT ItemError(int messageId, HRESULT hr = E_UNEXPECTED) {
    SetErrorInfoFromResource(messageId, kItemProgId);
    return hr;
}

// Called outside Guarded, so it suits fields whose copy cannot throw, such as numbers and RECT;
// strings have their own guarded getters.
template <class T> HRESULT GetValue(const T& field, T* out) {
    if (!out)
        return E_INVALIDARG;
    *out = field;
    return S_OK;
}

// With left -2147483648 and right 2147483647 the 64-bit difference 4294967295 becomes a width of
// -1, without signed overflow on the way.
HRESULT GetXYWH(const RECT& r, LONG* left, LONG* top, LONG* width, LONG* height) {
    if (!left || !top || !width || !height)
        return E_INVALIDARG;
    *left = r.left;
    *top = r.top;
    // Wraps as the 32-bit difference would for a rectangle set corner by corner.
    *width = static_cast<LONG>(static_cast<std::int64_t>(r.right) - r.left);
    *height = static_cast<LONG>(static_cast<std::int64_t>(r.bottom) - r.top);
    return S_OK;
}

HRESULT SetXYWH(RECT* r, LONG left, LONG top, LONG width, LONG height) {
    if (width < 0 || height < 0)
        return E_INVALIDARG;
    // Summed in 64 bits: left 2147483640 plus width 10 is 2147483650, above the 32-bit maximum
    // 2147483647, and is refused before *r is touched.
    std::int64_t right = static_cast<std::int64_t>(left) + width;
    std::int64_t bottom = static_cast<std::int64_t>(top) + height;
    // A corner beyond the 32-bit range would come back as a different rectangle.
    if (right > INT32_MAX || bottom > INT32_MAX)
        return E_INVALIDARG;
    *r = RECT{left, top, static_cast<LONG>(right), static_cast<LONG>(bottom)};
    return S_OK;
}

// Whether the order's list holds the item. An item taken off the list (by
// Clear) still knows its order, but the order no longer counts it.
HRESULT IsListed(ILumetraOrder* order, ILumetraItem* item, bool* listed) {
    std::vector<ComPtr<ILumetraItem>> items;
    // The list is read anew each time and the item is found by its pointer. If the read fails,
    // *listed reflects only what was read, so callers look at the status first.
    HRESULT hr = ReadOrderItems(order, &items);
    *listed =
        std::any_of(items.begin(), items.end(), [item](const ComPtr<ILumetraItem>& listedItem) {
            return listedItem.Get() == item;
        });
    return hr;
}

} // namespace

HRESULT CLumetraItem::get_Product(ILumetraProduct** product) {
    if (!product)
        return E_INVALIDARG;
    *product = nullptr;
    if (!product_)
        return ItemError(MSG_NO_PRODUCT);
    return product_.CopyTo(product);
}

HRESULT CLumetraItem::put_Product(ILumetraProduct* product) {
    if (!product)
        return E_INVALIDARG;
    product_ = product;
    return S_OK;
}

HRESULT CLumetraItem::get_Quantity(LONG* quantity) {
    return GetValue(quantity_, quantity);
}

// The order's totals are counted from its items whenever they are asked
// for, so a change here needs no bookkeeping in the order; the checks stay
// those of an item that belongs to one.
HRESULT CLumetraItem::put_Quantity(LONG quantity) {
    if (quantity < 1)
        return E_INVALIDARG;
    // An unchanged quantity succeeds here before the order checks, even for an item without a
    // product.
    if (quantity == quantity_)
        return S_OK;
    return Guarded([&] {
        if (inOrder_) {
            if (!product_)
                return ItemError(MSG_ITEM_WITHOUT_PRODUCT);
            // The interface is only asked for, not used: the change is refused when the order is
            // gone or does not offer it.
            ComPtr<ILumetraOrderInternal> internal;
            ComPtr<ILumetraOrder> order = Order();
            if (!order || Failed(order.As(&internal)))
                return ItemError(MSG_ITEM_NOT_IN_ORDER);
        }
        quantity_ = quantity;
        return S_OK;
    });
}

HRESULT CLumetraItem::get_OptimizationCode(LONG* code) {
    return GetValue(optimizationCode_, code);
}
HRESULT CLumetraItem::put_OptimizationCode(LONG code) {
    optimizationCode_ = code;
    return S_OK;
}

HRESULT CLumetraItem::SetPath(const std::string& value, bool alternate, ImageFile* file) {
    return Guarded([&] {
        // The old path goes first, so a refused value leaves no path rather than the earlier one.
        file->path.reset();
        std::string path = Trimmed(value);
        // An empty path clears the alternate image and succeeds, while for the main image it is an
        // error.
        if (path.empty())
            return alternate ? S_OK : E_INVALIDARG;
        if (!IsExistingFile(path))
            return ItemError(MSG_INVALID_IMAGE_PATH, E_INVALIDARG);
        std::string canonical;
        // The absolute form keeps the path meaningful when the process later changes its working
        // directory.
        if (!CanonicalPath(path, kMaxPathUnits, &canonical))
            return alternate ? ItemError(MSG_INVALID_IMAGE_PATH, E_INVALIDARG) : E_INVALIDARG;
        file->path = canonical;
        std::uint64_t size = 0;
        HRESULT hr = FileSize(canonical, &size);
        if (Failed(hr))
            return hr;
        file->size = size;
        return S_OK;
    });
}

HRESULT CLumetraItem::GetPath(const ImageFile& file, std::string* path) {
    if (!path)
        return E_INVALIDARG;
    return Guarded([&] {
        *path = file.path.value_or("");
        // S_FALSE also counts as success, so a caller must compare with S_OK to tell a set path
        // from an unset one.
        return file.path ? S_OK : S_FALSE;
    });
}

HRESULT CLumetraItem::get_ImagePathName(std::string* path) {
    return GetPath(image_, path);
}
HRESULT CLumetraItem::put_ImagePathName(const std::string& path) {
    return SetPath(path, false, &image_);
}
HRESULT CLumetraItem::get_AlternateImagePathName(std::string* path) {
    return GetPath(alternate_, path);
}
HRESULT CLumetraItem::put_AlternateImagePathName(const std::string& path) {
    return SetPath(path, true, &alternate_);
}

HRESULT CLumetraItem::get_ServerImageName(std::string* name) {
    if (!name)
        return E_INVALIDARG;
    return Guarded([&] {
        // The same lock as in SetServerImageName, so the text and the S_OK or S_FALSE belong to
        // the same moment.
        std::lock_guard lock(mutex_);
        *name = serverImageName_.value_or("");
        return serverImageName_ ? S_OK : S_FALSE;
    });
}

HRESULT CLumetraItem::get_ImageFileSizeBytes(std::uint64_t* bytes) {
    return GetValue(image_.size, bytes);
}
HRESULT CLumetraItem::get_ImageFileSizeBytesAsDouble(double* bytes) {
    if (!bytes)
        return E_INVALIDARG;
    *bytes = static_cast<double>(image_.size);
    return S_OK;
}
HRESULT CLumetraItem::get_AlternateImageFileSizeBytes(std::uint64_t* bytes) {
    return GetValue(alternate_.size, bytes);
}
HRESULT CLumetraItem::get_AlternateImageFileSizeBytesAsDouble(double* bytes) {
    if (!bytes)
        return E_INVALIDARG;
    *bytes = static_cast<double>(alternate_.size);
    return S_OK;
}

// The product's own price, so unlike the two prices below this needs no order.
HRESULT CLumetraItem::get_UnitPrice(Money* price) {
    if (!price)
        return E_INVALIDARG;
    *price = Money{};
    if (!product_)
        return ItemError(MSG_ITEM_WITHOUT_PRODUCT);
    return product_->get_UnitPrice(price);
}

// The result can be null, either before SetOrder or when lock finds no order any more, so callers
// test it. While held, it keeps the order alive.
ComPtr<ILumetraOrder> CLumetraItem::Order() const {
    if (foreignOrder_)
        return foreignOrder_;
    return orderLink_ ? orderLink_->lock() : nullptr;
}

// Use the two pointers only after success: on a failure *order may already be set. A missing
// product is reported before a missing order.
HRESULT CLumetraItem::PriceSources(ComPtr<ILumetraProductInternal>* product,
                                   ComPtr<ILumetraOrder>* order) {
    if (!product_)
        return ItemError(MSG_ITEM_WITHOUT_PRODUCT);
    *order = Order();
    if (!*order)
        return ItemError(MSG_ITEM_NOT_IN_ORDER);
    bool listed = false;
    HRESULT hr = IsListed(order->Get(), this, &listed);
    if (Failed(hr))
        return hr;
    if (!listed)
        return ItemError(MSG_ITEM_NOT_IN_ORDER);
    if (Failed(product_.As(product)))
        return E_UNEXPECTED;
    return S_OK;
}

HRESULT CLumetraItem::get_QuantityPrice(Money* price) {
    if (!price)
        return E_INVALIDARG;
    *price = Money{};
    return Guarded([&] {
        ComPtr<ILumetraProductInternal> product;
        ComPtr<ILumetraOrder> order;
        HRESULT hr = PriceSources(&product, &order);
        if (Failed(hr))
            return hr;
        // The price of one unit within this order; the product's method called get_QuantityPrice
        // takes the count and serves get_TotalPrice instead.
        return product->get_UnitPriceInOrder(order.Get(), price);
    });
}

HRESULT CLumetraItem::get_TotalPrice(Money* price) {
    if (!price)
        return E_INVALIDARG;
    *price = Money{};
    return Guarded([&] {
        ComPtr<ILumetraProductInternal> product;
        ComPtr<ILumetraOrder> order;
        HRESULT hr = PriceSources(&product, &order);
        if (Failed(hr))
            return hr;
        return product->get_QuantityPrice(quantity_, order.Get(), price);
    });
}

HRESULT CLumetraItem::get_RoundedTotalPrice(LONG nRound1000th, Money* price) {
    if (!price)
        return E_INVALIDARG;
    // Both steps work on local values, so *price holds either the rounded total or zero, also when
    // RoundToStep fails.
    Money total;
    HRESULT hr = get_TotalPrice(&total);
    *price = Money{};
    if (Failed(hr))
        return hr;
    Money rounded;
    hr = RoundToStep(total, nRound1000th, &rounded);
    if (Succeeded(hr))
        *price = rounded;
    return hr;
}

// The properties from here to WhiteBorders are stored as given, with no range check and no look at
// the image file.
HRESULT CLumetraItem::put_ImageWidth(ULONG width) {
    imageWidth_ = width;
    return S_OK;
}
HRESULT CLumetraItem::get_ImageWidth(ULONG* width) {
    return GetValue(imageWidth_, width);
}
HRESULT CLumetraItem::put_ImageHeight(ULONG height) {
    imageHeight_ = height;
    return S_OK;
}
HRESULT CLumetraItem::get_ImageHeight(ULONG* height) {
    return GetValue(imageHeight_, height);
}
HRESULT CLumetraItem::put_ImageQualityIndex(ULONG index) {
    imageQualityIndex_ = index;
    return S_OK;
}
HRESULT CLumetraItem::get_ImageQualityIndex(ULONG* index) {
    return GetValue(imageQualityIndex_, index);
}
HRESULT CLumetraItem::put_VariableWidth(LONG value) {
    variableWidth_ = value;
    return S_OK;
}
HRESULT CLumetraItem::get_VariableWidth(LONG* value) {
    return GetValue(variableWidth_, value);
}
HRESULT CLumetraItem::put_WhiteBorders(LONG value) {
    whiteBorders_ = value;
    return S_OK;
}
HRESULT CLumetraItem::get_WhiteBorders(LONG* value) {
    return GetValue(whiteBorders_, value);
}

HRESULT CLumetraItem::put_DisplayName(const std::string& name) {
    return Guarded([&] {
        displayName_ = name;
        return S_OK;
    });
}
HRESULT CLumetraItem::get_DisplayName(std::string* name) {
    if (!name)
        return E_INVALIDARG;
    return Guarded([&] {
        *name = displayName_;
        return S_OK;
    });
}

HRESULT CLumetraItem::SetServerImageName(const std::string& name) {
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        serverImageName_ = name;
        return S_OK;
    });
}

HRESULT CLumetraItem::SetOrder(ILumetraOrder* order) {
    if (!order)
        return E_INVALIDARG;
    return Guarded([&] {
        ComPtr<ILumetraOrderInternal> internal;
        OrderRef link;
        // An order that offers a link is kept through it; any other is held by a counted
        // reference, which keeps that order alive as long as the item holds it. Setting one clears
        // the other, because Order looks at foreignOrder_ first.
        if (Succeeded(ComPtr<ILumetraOrder>(order).As(&internal)) &&
            Succeeded(internal->GetLink(&link)) && link) {
            orderLink_ = std::move(link);
            foreignOrder_ = nullptr;
        } else {
            orderLink_ = nullptr;
            foreignOrder_ = order;
        }
        inOrder_ = true;
        return S_OK;
    });
}

HRESULT CLumetraItem::GetClipRect(RECT* rect) {
    return GetValue(clip_, rect);
}
HRESULT CLumetraItem::SetClipRect(const RECT* rect) {
    if (!rect)
        return E_INVALIDARG;
    // Corners are stored unchecked: left 10 with right 4 is accepted here, and GetClipRectXYWH
    // then reports a width of -6, which SetClipRectXYWH would refuse.
    clip_ = *rect;
    return S_OK;
}
HRESULT CLumetraItem::GetClipRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) {
    return GetXYWH(clip_, left, top, width, height);
}
HRESULT CLumetraItem::SetClipRectXYWH(LONG left, LONG top, LONG width, LONG height) {
    return SetXYWH(&clip_, left, top, width, height);
}
HRESULT CLumetraItem::GetCanvasRect(RECT* rect) {
    return GetValue(canvas_, rect);
}
HRESULT CLumetraItem::SetCanvasRect(const RECT* rect) {
    if (!rect)
        return E_INVALIDARG;
    canvas_ = *rect;
    return S_OK;
}
HRESULT CLumetraItem::GetCanvasRectXYWH(LONG* left, LONG* top, LONG* width, LONG* height) {
    return GetXYWH(canvas_, left, top, width, height);
}
HRESULT CLumetraItem::SetCanvasRectXYWH(LONG left, LONG top, LONG width, LONG height) {
    return SetXYWH(&canvas_, left, top, width, height);
}

HRESULT CLumetraItem::GetClientImageId(std::string* id) {
    if (!id)
        return E_INVALIDARG;
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        // Made on the first request and then kept, so later calls return the same id; the lock
        // stops two first calls from making different ones.
        if (clientImageId_.empty())
            clientImageId_ = ToLowerAscii(GuidToString(NewGuid()));
        *id = clientImageId_;
        return S_OK;
    });
}

HRESULT CLumetraItem::SetClientImageId(const std::string& id) {
    // Each x stands for a digit or a lower-case a to f, and the other characters must match
    // exactly, so an id has 38 characters with its braces; one starting "{A" fails at its second
    // character.
    constexpr std::string_view kForm = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (id.size() != kForm.size())
        return E_INVALIDARG;
    for (std::size_t i = 0; i < id.size(); ++i) {
        bool hex = (id[i] >= '0' && id[i] <= '9') || (id[i] >= 'a' && id[i] <= 'f');
        if (kForm[i] == 'x' ? !hex : id[i] != kForm[i])
            return E_INVALIDARG;
    }
    return Guarded([&] {
        std::lock_guard lock(mutex_);
        clientImageId_ = id;
        return S_OK;
    });
}

HRESULT CLumetraItem::GetRotation(LONG* degrees) {
    if (!degrees)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    *degrees = rotation_;
    return S_OK;
}

HRESULT CLumetraItem::SetRotation(LONG degrees) {
    if (degrees != 0 && degrees != 90 && degrees != 180 && degrees != 270)
        return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    rotation_ = degrees;
    return S_OK;
}

HRESULT CreateItemObject(const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    ComPtr<CLumetraItem> item = MakeObject<CLumetraItem>();
    if (!item)
        return E_OUTOFMEMORY;
    // item gives up its reference on return, so the object lives on only if QueryInterface added
    // one for the caller.
    return item->QueryInterface(iid, object);
}

} // namespace lumetra::net

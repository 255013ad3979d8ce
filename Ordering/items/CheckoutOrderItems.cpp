#include "orbisend/ordering/CheckoutOrderItems.h"

#include <lumetra/Module.h>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr std::size_t kMaxDisplayName = 260;

net::RECT ToRect(const IntRect& r) {
    return net::RECT{r.left, r.top, r.right, r.bottom};
}

// The display name as the service stores it: at most 260 characters, never
// cut inside a UTF-8 sequence.
std::string DisplayName(const std::string& name) {
    if (name.size() <= kMaxDisplayName)
        return name;
    std::size_t end = kMaxDisplayName;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
        --end;
    return name.substr(0, end);
}

HRESULT MakeItem(const CheckoutItem& source, ILumetraProductsCollection* products,
                 ComPtr<ILumetraItem>* made) {
    if (!source.product)
        return E_POINTER;
    LONG productId = 0;
    HRESULT hr = source.product->get_ID(&productId);
    ComPtr<ILumetraProduct> product;
    if (Succeeded(hr))
        hr = products->Find(productId, product.GetAddressOf());
    if (Failed(hr) || !product)
        return Failed(hr) ? hr : E_FAIL;
    ComPtr<ILumetraItem> item;
    hr = CreateInstance("Lumetra.Net.Item", &item);
    if (Failed(hr))
        return hr;
    ComPtr<ILumetraItemInternal> internal;
    hr = item.As(&internal);
    if (Failed(hr))
        return hr;
    const net::RECT canvas = ToRect(source.canvas);
    const net::RECT clip = ToRect(source.clipRect);
    const HRESULT steps[] = {
        item->put_ImagePathName(source.pathName),
        item->put_OptimizationCode(source.colorCorrection
                                       ? ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION
                                       : ZORV2_IMAGE_OPTIMIZATION_NONE),
        item->put_Product(product.Get()),
        item->put_Quantity(static_cast<LONG>(source.quantity)),
        item->put_ImageWidth(static_cast<ULONG>(source.imageSize.cx)),
        item->put_ImageHeight(static_cast<ULONG>(source.imageSize.cy)),
        item->put_ImageQualityIndex(static_cast<ULONG>(source.quality)),
        item->put_VariableWidth(source.useVariableWidth ? 1 : 0),
        item->put_WhiteBorders(source.whiteBorders ? 1 : 0),
        item->put_DisplayName(DisplayName(source.displayName)),
        internal->SetCanvasRect(&canvas),
        internal->SetClipRect(&clip),
        internal->SetRotation(source.rotation),
    };
    for (HRESULT step : steps)
        if (Failed(step))
            return step;
    *made = std::move(item);
    return S_OK;
}

} // namespace

HRESULT FillOrderItems(ILumetraOrder* order, const std::vector<CheckoutItem>& items,
                       std::vector<std::size_t>* leftOut) {
    if (!leftOut)
        return E_INVALIDARG;
    leftOut->clear();
    if (!order)
        return E_POINTER;
    ComPtr<ILumetraItemsCollection> orderItems;
    HRESULT hr = order->get_Items(orderItems.GetAddressOf());
    if (Succeeded(hr))
        hr = orderItems->Clear();
    ComPtr<ILumetraConnection> connection;
    if (Succeeded(hr))
        hr = order->get_Connection(connection.GetAddressOf());
    ComPtr<ILumetraProductsCollection> products;
    if (Succeeded(hr) && connection)
        hr = connection->get_Products(products.GetAddressOf());
    if (Failed(hr))
        return hr;
    if (!products)
        return E_UNEXPECTED;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ComPtr<ILumetraItem> item;
        if (Failed(MakeItem(items[i], products.Get(), &item)) ||
            Failed(orderItems->Add(item.Get())))
            leftOut->push_back(i);
    }
    return S_OK;
}

} // namespace orbisend

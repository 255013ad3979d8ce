#include "orbisend/ordering/ResumedOrder.h"

#include "lumetra/Module.h"

#include <filesystem>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

HRESULT AddItem(ILumetraItemsCollection* items, ILumetraProduct* product, const PhotoRecord& p) {
    ComPtr<ILumetraItem> item;
    ComPtr<ILumetraItemInternal> internal;
    net::RECT canvas{p.canvas.left, p.canvas.top, p.canvas.right, p.canvas.bottom};
    net::RECT clip{p.clip.left, p.clip.top, p.clip.right, p.clip.bottom};
    HRESULT hr = S_OK;
    if (Failed(hr = CreateInstance("Lumetra.Net.Item", &item)) || Failed(hr = item.As(&internal)) ||
        Failed(hr = item->put_ImagePathName(p.file())) ||
        Failed(hr = item->put_OptimizationCode(p.colorCorrection
                                                   ? ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION
                                                   : ZORV2_IMAGE_OPTIMIZATION_NONE)) ||
        Failed(hr = item->put_Product(product)) || Failed(hr = item->put_Quantity(p.quantity)) ||
        Failed(hr = item->put_ImageWidth(p.width)) ||
        Failed(hr = item->put_ImageHeight(p.height)) ||
        Failed(hr = item->put_ImageQualityIndex(p.quality)) ||
        Failed(hr = item->put_VariableWidth(p.variableWidth ? 1 : 0)) ||
        Failed(hr = item->put_WhiteBorders(p.whiteBorders ? 1 : 0)) ||
        Failed(hr = item->put_DisplayName(p.displayName)) ||
        Failed(hr = internal->SetCanvasRect(&canvas)) ||
        Failed(hr = internal->SetClipRect(&clip)) ||
        Failed(hr = internal->SetRotation(p.rotation)) ||
        Failed(hr = internal->SetClientImageId(p.clientImageId)))
        return hr;
    return items->Add(item.Get());
}

} // namespace

std::vector<const PhotoRecord*> PendingPhotos(const OrderRecord& order) {
    std::vector<const PhotoRecord*> pending;
    for (const PhotoRecord& p : order.photos)
        if (!p.acknowledged())
            pending.push_back(&p);
    return pending;
}

HRESULT TakeUpOrder(ILumetraConnection* connection, ILumetraOrder* order, const OrderRecord& record,
                    std::string* problem) {
    if (!connection || !order || !problem)
        return E_INVALIDARG;
    std::vector<const PhotoRecord*> pending = PendingPhotos(record);
    for (const PhotoRecord* p : pending) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(p->file(), ec)) {
            *problem = p->path + ": the photo is gone";
            return E_INVALIDARG;
        }
    }
    ComPtr<ILumetraProductsCollection> products;
    ComPtr<ILumetraItemsCollection> items;
    HRESULT hr = S_OK;
    if (Failed(hr = connection->get_Products(products.GetAddressOf())) ||
        Failed(hr = order->Resume(record.number)) ||
        Failed(hr = order->get_Items(items.GetAddressOf()))) {
        *problem = "order " + record.number + " cannot be taken up";
        return hr;
    }
    for (const PhotoRecord* p : pending) {
        ComPtr<ILumetraProduct> product;
        if (Failed(products->Find(p->productId, product.GetAddressOf()))) {
            *problem =
                p->path + ": the service no longer offers product " + std::to_string(p->productId);
            return E_UNEXPECTED;
        }
        if (Failed(hr = AddItem(items.Get(), product.Get(), *p))) {
            *problem = p->path + ": cannot be added to the order";
            return hr;
        }
    }
    return S_OK;
}

} // namespace orbisend

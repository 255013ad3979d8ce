#include "orbisend/ordering/OrderJournal.h"

#include "lumetra/ErrorInfo.h"

#include <chrono>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

std::int64_t HistoryNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

namespace {

HRESULT ReadPhoto(ILumetraItem* item, PhotoRecord* p) {
    ComPtr<ILumetraItemInternal> internal;
    ComPtr<ILumetraProduct> product;
    LONG productId = 0, quantity = 0, optimization = 0, variableWidth = 0, whiteBorders = 0,
         rotation = 0;
    ULONG width = 0, height = 0, quality = 0;
    net::RECT clip{}, canvas{};
    HRESULT hr = S_OK;
    if (Failed(hr = ComPtr<ILumetraItem>(item).As(&internal)) ||
        Failed(hr = internal->GetClientImageId(&p->clientImageId)) ||
        Failed(hr = item->get_ImagePathName(&p->path)) ||
        Failed(hr = item->get_DisplayName(&p->displayName)) ||
        Failed(hr = item->get_Product(product.GetAddressOf())) ||
        Failed(hr = product->get_ID(&productId)) ||
        Failed(hr = product->get_Name(&p->productName)) ||
        Failed(hr = item->get_Quantity(&quantity)) ||
        Failed(hr = item->get_OptimizationCode(&optimization)) ||
        Failed(hr = item->get_ImageWidth(&width)) || Failed(hr = item->get_ImageHeight(&height)) ||
        Failed(hr = item->get_ImageQualityIndex(&quality)) ||
        Failed(hr = item->get_VariableWidth(&variableWidth)) ||
        Failed(hr = item->get_WhiteBorders(&whiteBorders)) ||
        Failed(hr = internal->GetClipRect(&clip)) ||
        Failed(hr = internal->GetCanvasRect(&canvas)) ||
        Failed(hr = internal->GetRotation(&rotation)))
        return hr;
    p->productId = productId;
    p->quantity = quantity;
    p->colorCorrection = optimization == ZORV2_IMAGE_OPTIMIZATION_AUTO_COLOR_CORRECTION;
    p->width = width;
    p->height = height;
    p->quality = quality;
    p->variableWidth = variableWidth != 0;
    p->whiteBorders = whiteBorders != 0;
    p->clip = {clip.left, clip.top, clip.right, clip.bottom};
    p->canvas = {canvas.left, canvas.top, canvas.right, canvas.bottom};
    p->rotation = rotation;
    return S_OK;
}

// The service and language the order's connection is logged in to.
HRESULT ReadOrigin(ILumetraOrder* order, OrderRecord* r) {
    ComPtr<ILumetraConnection> connection;
    ComPtr<ILumetraService> service;
    ComPtr<ILumetraServiceLanguage> language;
    LONG serviceId = 0;
    HRESULT hr = S_OK;
    if (Failed(hr = order->get_Connection(connection.GetAddressOf())) ||
        Failed(hr = connection->get_CurrentService(service.GetAddressOf())) ||
        Failed(hr = service->get_ID(&serviceId)) ||
        Failed(hr = service->get_Name(&r->serviceName)) ||
        Failed(hr = connection->get_CurrentServiceLanguage(language.GetAddressOf())) ||
        Failed(hr = language->get_Code(&r->language)))
        return hr;
    r->serviceId = serviceId;
    return S_OK;
}

// What the record holds but its number, root and customer: the service, the total and the
// photos.
HRESULT ReadOrderContents(ILumetraOrder* order, OrderRecord* r) {
    HRESULT hr = ReadOrigin(order, r);
    if (Failed(hr))
        return hr;
    Money total;
    // The service prices the order again as it takes its items; a price it could not give
    // leaves the total at 0 rather than losing the order's record.
    if (Succeeded(order->get_TotalPrice(&total)))
        r->total = total.int64;
    order->get_Currency(&r->currency);
    ComPtr<ILumetraItemsCollection> items;
    if (Failed(hr = order->get_Items(items.GetAddressOf())))
        return hr;
    LONG count = 0;
    items->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraItem> item;
        if (Failed(hr = items->get_Item(i, item.GetAddressOf())))
            return hr;
        PhotoRecord photo;
        if (Failed(hr = ReadPhoto(item.Get(), &photo)))
            return hr;
        r->photos.push_back(std::move(photo));
    }
    return S_OK;
}

} // namespace

HRESULT ReadOrderRecord(ILumetraOrder* order, const std::string& root,
                        const std::string& customerUser, OrderRecord* record) {
    if (!order || !record)
        return E_INVALIDARG;
    OrderRecord r;
    r.root = root;
    r.customerUser = customerUser;
    r.placedMs = HistoryNowMs();
    HRESULT hr = order->get_ID(&r.number);
    if (Failed(hr) || Failed(hr = ReadOrderContents(order, &r)))
        return hr;
    *record = std::move(r);
    return S_OK;
}

OrderJournal::OrderJournal(std::function<void(const std::string&)> warn, std::filesystem::path file)
    : history_(std::move(file)), warn_(std::move(warn)) {
    if (!history_.notice().empty() && warn_)
        warn_(history_.notice());
}

void OrderJournal::check(bool ok) {
    if (ok || warned_)
        return;
    warned_ = true;
    if (warn_)
        warn_("The order history cannot be written: " + history_.error());
}

std::string OrderJournal::recordProblem(ILumetraOrder* order) {
    // The record as begin() will write it, but for the number the service has not given
    // yet; a record that cannot be read is checked as an empty one, and what the order
    // object said about that is no failure of the run's.
    OrderRecord like;
    if (order && Failed(ReadOrderContents(order, &like))) {
        like = {};
        ClearErrorInfo();
    }
    std::lock_guard lock(mutex_);
    if (history_.canRecord(like))
        return {};
    std::string why = history_.isOpen()
                          ? "writing " + history_.file().string() + " failed: " + history_.error()
                          : history_.notice();
    if (!why.empty() && why.back() == '.')
        why.pop_back();
    return why;
}

void OrderJournal::begin(ILumetraOrder* order, const std::string& root,
                         const std::string& customerUser,
                         const std::map<std::string, std::string>& originals,
                         const std::string& customerSecret) {
    std::lock_guard lock(mutex_);
    if (!history_.isOpen())
        return;
    OrderRecord record;
    if (Failed(ReadOrderRecord(order, root, customerUser, &record))) {
        check(false);
        return;
    }
    record.customerSecret = customerSecret;
    for (PhotoRecord& photo : record.photos) {
        if (auto original = originals.find(photo.path); original != originals.end()) {
            photo.workingCopy = photo.path;
            photo.path = original->second;
        }
    }
    id_ = history_.add(record);
    check(id_ != 0);
}

void OrderJournal::attach(std::int64_t id) {
    std::lock_guard lock(mutex_);
    id_ = id;
}

std::int64_t OrderJournal::id() const {
    std::lock_guard lock(mutex_);
    return id_;
}

void OrderJournal::acknowledge(ILumetraItem* item) {
    std::lock_guard lock(mutex_);
    if (id_ == 0 || !item)
        return;
    ComPtr<ILumetraItemInternal> internal;
    std::string clientImageId, serverImageName;
    if (Failed(ComPtr<ILumetraItem>(item).As(&internal)) ||
        Failed(internal->GetClientImageId(&clientImageId)))
        return;
    item->get_ServerImageName(&serverImageName);
    check(history_.acknowledge(id_, clientImageId, serverImageName, HistoryNowMs()));
}

void OrderJournal::finish(OrderState state) {
    std::lock_guard lock(mutex_);
    if (id_ != 0)
        check(history_.setState(id_, state));
}

} // namespace orbisend

// What the other classes of the module ask of a connection. Never leaves
// the module.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"
#include "lumetra/net/LumetraOrder.h"

#include <memory>
#include <mutex>
#include <string>

namespace lumetra::net {

class UploadCancel;
struct TransferMeter;

class ILumetraConnectionInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("5E0C7C51-9D7B-4E43-9E0B-6C1F3A1B2D01");

    virtual HRESULT CreateCustomer(ILumetraCustomer* customer) = 0;
    virtual HRESULT UpdateCustomer(ILumetraCustomer* customer) = 0;
    virtual HRESULT CheckPromoCode(ILumetraCustomer* customer, std::string* description) = 0;
    // The order requests. Each reads what it needs from the order.
    virtual HRESULT CalculateOrder(ILumetraOrder* order) = 0;
    virtual HRESULT StartOrder(ILumetraOrder* order) = 0;
    virtual HRESULT ClearOrder(ILumetraOrder* order) = 0;
    virtual HRESULT ConfirmOrder(ILumetraOrder* order) = 0;
    virtual HRESULT CancelOrder(ILumetraOrder* order) = 0;
    virtual HRESULT SetDeliveryMethod(ILumetraOrder* order) = 0;
    virtual HRESULT SetPaymentMethod(ILumetraOrder* order) = 0;
    virtual HRESULT VerifyCC(ILumetraOrder* order) = 0;
    virtual HRESULT AddOrderItems(ILumetraOrder* order) = 0;
    // Sends one item's image to the image server. Safe to call from a thread
    // of its own while the connection's owner goes on with other work.
    virtual HRESULT UploadItemImage(ILumetraItem* item) = 0;
    // Transport failures are tried again up to `retries` times (0 to 256),
    // `secondsBetweenRetries` (0 to 3600) apart.
    virtual HRESULT UploadItemImageEx(ILumetraItem* item, LONG retries,
                                      LONG secondsBetweenRetries) = 0;
    virtual HRESULT ResolveCountryName(const std::string& code, const std::string& language,
                                       std::string* name) = 0;
    virtual HRESULT FindCountry(const std::string& code, ILumetraCountry** country) = 0;
    // Upload statistics, reported by ConfirmOrder: bytes of the originals and
    // of the files sent since BeginUploadStatistics, and the time between
    // the two markers in 100-nanosecond units.
    virtual HRESULT BeginUploadStatistics() = 0;
    virtual HRESULT EndUploadStatistics() = 0;
    virtual HRESULT GetOriginalBytes(std::uint64_t* bytes) = 0;
    virtual HRESULT GetUploadedBytes(std::uint64_t* bytes) = 0;
    virtual HRESULT GetUploadDuration(std::uint64_t* duration) = 0;
    // UploadItemImageEx that ends with E_ABORT, in a transfer or in a pause,
    // once `cancel` (optional) is cancelled. `meter` (optional) follows the
    // body of each try while it is sent.
    virtual HRESULT UploadItemImageCancellable(ILumetraItem* item, LONG retries,
                                               LONG secondsBetweenRetries,
                                               const UploadCancel* cancel,
                                               TransferMeter* meter = nullptr) = 0;
};

// The way back from a catalogue object to its connection. It does not own
// the connection: the connection holds catalogue objects of its own (the
// service and language of the last login), and an owning reference back
// would keep both alive for ever. The connection cuts the link when it goes;
// after that the object's lookups through the connection fail.
class ConnectionLink {
public:
    explicit ConnectionLink(ILumetraConnectionInternal* connection) : connection_(connection) {}

    // A new reference to the connection, or null once it is gone.
    ComPtr<ILumetraConnectionInternal> lock() const {
        std::lock_guard guard(mutex_);
        return ComPtr<ILumetraConnectionInternal>(connection_);
    }
    void cut() {
        std::lock_guard guard(mutex_);
        connection_ = nullptr;
    }

private:
    mutable std::mutex mutex_;
    ILumetraConnectionInternal* connection_;
};

using ConnectionRef = std::shared_ptr<ConnectionLink>;

inline ComPtr<ILumetraConnectionInternal> Lock(const ConnectionRef& ref) {
    return ref ? ref->lock() : nullptr;
}

} // namespace lumetra::net

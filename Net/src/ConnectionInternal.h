// What the other classes of the module ask of a connection. Never leaves
// the module.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "lumetra/ComPtr.h"

#include "lumetra/net/LumetraNet.h"

namespace lumetra::net {

class ILumetraConnectionInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("5E0C7C51-9D7B-4E43-9E0B-6C1F3A1B2D01");

    virtual HRESULT CreateCustomer(ILumetraCustomer* customer) = 0;
    virtual HRESULT UpdateCustomer(ILumetraCustomer* customer) = 0;
    virtual HRESULT CheckPromoCode(ILumetraCustomer* customer, std::string* description) = 0;
    virtual HRESULT ResolveCountryName(const std::string& code, const std::string& language,
                                       std::string* name) = 0;
    virtual HRESULT FindCountry(const std::string& code, ILumetraCountry** country) = 0;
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

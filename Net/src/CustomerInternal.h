// What the connection and the orders ask of a customer. Never leaves the module.
#pragma once

#include "lumetra/net/LumetraNet.h"
#include "xml/XmlDocument.h"

#include <string>

namespace lumetra::net {

class ILumetraCustomerInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("F9F57209-DF9C-43CB-9E7A-81AFA106F380");

    // Fills the customer from a GetCustomer answer.
    virtual HRESULT Load(const XmlDocument& answer) = 0;
    // Stores a promotion description that came with an order answer.
    virtual HRESULT SetPromoDescription(const std::string& description) = 0;
};

HRESULT CreateCustomerObject(const IID& iid, void** object);

} // namespace lumetra::net

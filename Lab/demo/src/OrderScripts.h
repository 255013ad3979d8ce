// Pricing and placement: CalcOrder, StartOrder, AddOrderItems, SetDeliveryMethod,
// SetPaymentMethod, VerifyCC, ClearOrder, CancelOrder and ConfirmOrder.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

namespace lumetra::lab::demo {

// Each script is a static call without state of its own: it reads call.params, works on the lab it
// is given, and returns one answer node for success and refusal alike.
class OrderScripts {
public:
    static XmlNode CalcOrder(LabContext& lab, const ScriptCall& call);
    static XmlNode StartOrder(LabContext& lab, const ScriptCall& call);
    static XmlNode AddOrderItems(LabContext& lab, const ScriptCall& call);
    static XmlNode SetDeliveryMethod(LabContext& lab, const ScriptCall& call);
    static XmlNode SetPaymentMethod(LabContext& lab, const ScriptCall& call);
    static XmlNode VerifyCC(LabContext& lab, const ScriptCall& call);
    static XmlNode ClearOrder(LabContext& lab, const ScriptCall& call);
    static XmlNode CancelOrder(LabContext& lab, const ScriptCall& call);
    static XmlNode ConfirmOrder(LabContext& lab, const ScriptCall& call);

    // Highest "count" in one request; 1001 is refused as out of range.
    static constexpr int kMaxItems = 1000;
    // Limits each "qty" part by itself, not their sum.
    static constexpr int kMaxQuantity = 10000;
};

} // namespace lumetra::lab::demo

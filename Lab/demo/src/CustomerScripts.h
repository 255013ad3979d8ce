// GetCustomer, NewCustomer, UpdateCustomer and CheckPromoCode.
#pragma once

#include "LabContext.h"
#include "ScriptCall.h"
#include "XmlNode.h"

namespace lumetra::lab::demo {

// Keeps no state of its own: the methods are static and work on the LabContext and the call they
// are given. Refusals are returned as answers too.
class CustomerScripts {
public:
    static XmlNode GetCustomer(LabContext& lab, const ScriptCall& call);
    static XmlNode NewCustomer(LabContext& lab, const ScriptCall& call);
    static XmlNode UpdateCustomer(LabContext& lab, const ScriptCall& call);
    static XmlNode CheckPromoCode(LabContext& lab, const ScriptCall& call);
};

} // namespace lumetra::lab::demo

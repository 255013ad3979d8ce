// The classes this module offers to the component runtime.
#include "lumetra/Module.h"

#include "Connection.h"
#include "CustomerInternal.h"
#include "form/FormDataEncoder.h"
#include "order/CreditCard.h"
#include "order/Item.h"
#include "order/Order.h"

namespace lumetra::net {
namespace {

// The local pointer holds the new object only during the query. On success the caller has a
// reference of its own; if the interface is not supported, the object goes away on return.
HRESULT CreateConnection(const IID& iid, void** object) {
    ComPtr<CLumetraConnection> connection = MakeObject<CLumetraConnection>();
    if (!connection)
        return E_OUTOFMEMORY;
    return connection->QueryInterface(iid, object);
}

// The versioned name comes before the version-independent one in each row, and each factory has
// the signature of CreateConnection.
const ClassEntry kClasses[] = {
    {CLSID_LumetraConnection, "Lumetra.Net.Connection.1", "Lumetra.Net.Connection",
     "Lumetra Connection Class", &CreateConnection},
    {CLSID_LumetraFormDataEncoder, kFormDataEncoderProgId, kFormDataEncoderVersionIndependentProgId,
     "Lumetra FormDataEncoder Class", &CreateFormDataEncoder},
    {CLSID_LumetraCustomer, "Lumetra.Net.Customer.1", "Lumetra.Net.Customer",
     "Lumetra Customer Class", &CreateCustomerObject},
    {CLSID_LumetraOrder, kOrderProgId, "Lumetra.Net.Order", "Lumetra Order Class",
     &CreateOrderObject},
    {CLSID_LumetraItem, kItemProgId, "Lumetra.Net.Item", "Lumetra Item Class", &CreateItemObject},
    {CLSID_LumetraCreditCard, kCreditCardProgId, "Lumetra.Net.CreditCard",
     "Lumetra CreditCard Class", &CreateCreditCardObject},
};

} // namespace
} // namespace lumetra::net

// Stands outside the namespace, hence the full name. It must stay in this file, since the table
// has internal linkage.
LUMETRA_MODULE_CLASSES(lumetra::net::kClasses)

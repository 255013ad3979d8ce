/*
 * Finds a payment method by comparing its Payid child, as text, with the given id.
 */
#include "catalogue/PaymentMethodsCollection.h"

namespace lumetra::net {

HRESULT CLumetraPaymentMethodsCollection::Find(LONG id, ILumetraPaymentMethod** item) {
    if (!item)
        return E_INVALIDARG;
    return Guarded([&] {
        return findByPath("Payment[Payid=\"" + UnsignedId(id) + "\"]", MSG_PAYMENT_NOT_FOUND, item);
    });
}

} // namespace lumetra::net

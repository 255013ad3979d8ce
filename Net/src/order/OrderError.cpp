/*
 * Records the error text, then returns the caller's HRESULT, so checks can return the call
 * directly.
 */
#include "order/OrderError.h"

#include "channel/NodeReaders.h"
#include "lumetra/net/LumetraOrder.h"

namespace lumetra::net {

HRESULT OrderError(int messageId, HRESULT hr) {
    SetErrorInfoFromResource(messageId, kOrderProgId);
    return hr;
}

} // namespace lumetra::net

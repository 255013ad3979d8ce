/*
 * Lets a failing caller record its message and return its status in one expression.
 */
#include "form/FormDataErrors.h"

#include "channel/NodeReaders.h"
#include "lumetra/net/LumetraFormData.h"

namespace lumetra::net {

HRESULT FormDataError(int messageId, HRESULT hr) {
    SetErrorInfoFromResource(messageId, kFormDataEncoderProgId);
    return hr;
}

} // namespace lumetra::net

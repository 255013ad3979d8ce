/*
 * Supplies the header and bytes of a text part; reads copy straight from the stored value, so
 * offset plus size must stay within it.
 */
#include "form/FormDataEncoderTextProperty.h"

#include <cstring>

namespace lumetra::net {

std::string CLumetraFormDataEncoderTextProperty::BuildHeader() const {
    return MakeHeader({}, "text/plain; charset=\"UTF-8\"");
}

HRESULT CLumetraFormDataEncoderTextProperty::ReadContentAt(std::uint64_t offset, char* destination,
                                                           std::size_t size) {
    std::memcpy(destination, value_.data() + offset, size);
    return S_OK;
}

} // namespace lumetra::net

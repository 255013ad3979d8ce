/*
 * Supplies the header and content of an in-memory part; ReadContent in the base class has already
 * limited the range, so the copy stays within bytes_.
 */
#include "form/FormDataEncoderBinaryProperty.h"

#include <cstring>

namespace lumetra::net {

std::string CLumetraFormDataEncoderBinaryProperty::BuildHeader() const {
    return MakeHeader({}, ContentTypeOrDefault());
}

HRESULT CLumetraFormDataEncoderBinaryProperty::ReadContentAt(std::uint64_t offset,
                                                             char* destination, std::size_t size) {
    std::memcpy(destination, bytes_.data() + offset, size);
    return S_OK;
}

} // namespace lumetra::net

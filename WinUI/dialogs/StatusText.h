// The system's own description of a status code, empty for codes it has none for.
#pragma once

#include <lumetra/Status.h>
#include <string>

namespace orbisend {

std::string StatusText(lumetra::HRESULT status);

} // namespace orbisend

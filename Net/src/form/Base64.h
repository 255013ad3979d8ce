// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#pragma once

#include <string>
#include <string_view>

namespace lumetra::net {

std::string Base64Encode(std::string_view bytes);

} // namespace lumetra::net

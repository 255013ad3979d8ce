// How many terminal columns a UTF-8 text takes: accents that combine take none, the wide
// letters of East Asian scripts two. Tables line up by this, not by bytes.
#pragma once

#include <cstddef>
#include <string>

namespace lumetra::cli {

std::size_t DisplayWidth(const std::string& utf8);

} // namespace lumetra::cli

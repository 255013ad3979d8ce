// Searches the test process's own readable memory for a text it holds only
// in masked form, and tells where each copy lies: the mapping, the offset,
// what the region is and the bytes around it (the match itself blanked), so
// that a failure points at the code that left the copy.
#pragma once

#include <string>
#include <vector>

namespace lumetra::net {

// Each byte of the text searched for, xor this mask.
inline constexpr unsigned char kSearchMask = 0x5A;

// One line per copy of the unmasked `masked` in the process's memory.
std::vector<std::string> FindInOwnMemory(const std::vector<unsigned char>& masked);

} // namespace lumetra::net

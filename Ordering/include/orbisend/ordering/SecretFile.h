// Files that hold a password or card data. Like ssh with its keys, the
// order core refuses one that others may open, and reads only a small amount so
// that a wrong name (a device, a photo) fails at once.
#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace orbisend {

constexpr std::size_t kSecretFileLimit = 4096;

// The whole text of a file, without a final line break. OrderFailure when it
// cannot be read, is open to the group or others, or is larger than the
// limit. A pipe (as from "<(pass show ...)") is accepted; `what` names the
// file in messages: "password", "card".
std::string ReadSecretFile(const std::string& path, const std::string& what);
// The same limit and trimming for a stream; `label` names it in messages.
std::string ReadSecretText(std::istream& in, const std::string& label, const std::string& what);

} // namespace orbisend

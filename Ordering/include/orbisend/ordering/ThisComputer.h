// Which computer placed an order. The order history lives in the user's data folder, which
// several computers may share (a network home, a synchronised folder); an unfinished order can
// be finished only where its photos and print files are, on the computer that placed it.
#pragma once

#include <string>

namespace orbisend {

// A name of this computer that stays the same across starts and says nothing else about it:
// the machine id hashed for this program (the id itself is not to be handed around), else the
// host name hashed the same way; empty when neither can be read.
std::string ThisComputer();

} // namespace orbisend

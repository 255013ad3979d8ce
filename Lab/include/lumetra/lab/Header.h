// One header field of a recorded request or of a scripted response.
#pragma once

#include <string>

namespace lumetra::lab {

// The name keeps the case it travelled in; the value is stored without the blanks that
// surround it on the wire.
struct Header {
    std::string name;
    std::string value;
};

} // namespace lumetra::lab

#include "orbisend/ordering/ParseNumber.h"

#include "orbisend/ordering/OrderFailure.h"

#include <cerrno>
#include <cstdlib>

namespace orbisend {

long ParseNumber(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE)
        throw OrderFailure(what + ": \"" + text + "\" is not a whole number");
    return n;
}

} // namespace orbisend

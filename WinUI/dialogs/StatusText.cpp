/*
 * Turns a status code into a sentence: first from a fixed table, then through strerror for codes
 * that wrap a system error number, else as an empty string.
 */
#include "dialogs/StatusText.h"

#include <cstring>

namespace orbisend {

std::string StatusText(lumetra::HRESULT status) {
    using namespace lumetra;
    switch (status) {
    case E_NOTIMPL:
        return "Not implemented.";
    case E_NOINTERFACE:
        return "No such interface supported.";
    case E_POINTER:
        return "Invalid pointer.";
    case E_ABORT:
        return "Operation aborted.";
    case E_FAIL:
        return "Unspecified error.";
    case E_UNEXPECTED:
        return "Catastrophic failure.";
    case E_OUTOFMEMORY:
        return "Not enough memory resources are available to complete this operation.";
    case E_INVALIDARG:
        return "The parameter is incorrect.";
    case E_ARITHMETIC_OVERFLOW:
        return "Arithmetic result exceeded 32 bits.";
    case REGDB_E_CLASSNOTREG:
        return "Class not registered.";
    case CO_E_CLASSSTRING:
        return "Invalid class string.";
    default:
        break;
    }
    // Codes made from a system error number carry it in the low word.
    auto code = static_cast<std::uint32_t>(status);
    // For example 0x80070002 passes this test and gives error 2, which strerror describes. The
    // comparison is made on the unsigned value because failure codes are negative as signed
    // numbers.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        int error = static_cast<int>(code & 0xFFFF);
        // Numbers outside 1 to 4095 get the empty result.
        if (error > 0 && error < 4096)
            return std::strerror(error);
    }
    return {};
}

} // namespace orbisend

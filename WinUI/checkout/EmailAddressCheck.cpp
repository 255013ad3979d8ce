/*
 * Accepts an address only if it passes a chain of string tests, the last of which holds every
 * character against the allowed set.
 */
#include "EmailAddressCheck.h"

namespace orbisend {

namespace {

constexpr std::string_view kAllowed =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_@";

} // namespace

bool IsAcceptedEmailAddress(std::string_view address) {
    if (address.empty() || address.front() == '.' || address.back() == '.')
        return false;
    const std::size_t at = address.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    const std::size_t dot = address.rfind('.');
    if (dot == std::string_view::npos || dot < at + 2)
        return false;
    if (address.find('@', at + 1) != std::string_view::npos ||
        address.find("..") != std::string_view::npos)
        return false;
    return address.find_first_not_of(kAllowed) == std::string_view::npos;
}

} // namespace orbisend

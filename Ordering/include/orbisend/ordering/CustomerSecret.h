// The password of a customer account the checkout created, kept in the order history sealed
// by the user's key as the desktop program keeps its stored password, so that a later run can
// sign in to the account and finish or cancel the order without asking. Both clients seal and
// open it here, so that either finishes an order the other started.
#pragma once

#include <optional>
#include <string>

namespace orbisend {

// Hexadecimal text for the history; empty when it could not be sealed (no key folder).
std::string SealCustomerPassword(const std::string& password);
// Nothing when the text is not one this user's key opens.
std::optional<std::string> OpenCustomerPassword(const std::string& sealed);

} // namespace orbisend

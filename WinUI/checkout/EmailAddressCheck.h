// The address check of the customer page: what the service accepts as an
// e-mail address. Deliberately narrow (plain ASCII letters, digits and
// ".-_@"), as the service's own check is.
#pragma once

#include <string_view>

namespace orbisend {

bool IsAcceptedEmailAddress(std::string_view address);

} // namespace orbisend

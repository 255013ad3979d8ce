// The two forms of ISO country codes, so that a person who types CH for a
// service that lists CHE (or the other way round) is pointed to the right one.
#pragma once

#include <string>
#include <string_view>

namespace orbisend {

// The three-letter code for a two-letter one and back ("CH" gives "CHE");
// empty for a code ISO 3166-1 does not know. Any letter case.
std::string OtherIsoCountryCode(std::string_view code);

} // namespace orbisend

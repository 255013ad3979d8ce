// The customer's country, found among the countries the service knows. A
// code it does not list gets a message that names the codes it does and the
// one the person probably meant.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"

#include <string>
#include <vector>

namespace orbisend {

struct KnownCountry {
    std::string code;
    std::string name;
};

// "unknown country CHE; did you mean CH (Switzerland)? The service knows
// these codes: AT, CH, DE". The suggestion matches the other ISO form of the
// code or the country's name.
std::string UnknownCountryMessage(const std::string& given, const std::vector<KnownCountry>& known);

// The service's country of `code`; OrderFailure with the message above when it
// lists none.
lumetra::ComPtr<lumetra::net::ILumetraCountry>
FindCountry(lumetra::net::ILumetraConnection* connection, const std::string& code);

} // namespace orbisend

#include "orbisend/ordering/CountryChoice.h"

#include "lumetra/Text.h"
#include "orbisend/ordering/IsoCountryCodes.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/Walk.h"

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {
// Beyond this many, the message points to the countries command instead.
constexpr std::size_t kCodesShown = 30;
} // namespace

std::string UnknownCountryMessage(const std::string& given,
                                  const std::vector<KnownCountry>& known) {
    std::string wanted = Trimmed(given);
    std::string otherForm = OtherIsoCountryCode(wanted);
    std::string message = "unknown country " + wanted;
    if (known.empty())
        return message + "; the service lists no countries";
    std::string suggestion = ".";
    for (const KnownCountry& country : known) {
        bool sameCountry = (!otherForm.empty() && EqualsIgnoreCaseAscii(country.code, otherForm)) ||
                           (!country.name.empty() && EqualsIgnoreCaseAscii(country.name, wanted));
        if (sameCountry) {
            suggestion = "; did you mean " + country.code +
                         (country.name.empty() ? "" : " (" + country.name + ")") + "?";
            break;
        }
    }
    message += suggestion;
    message += known.size() > kCodesShown
                   ? " The service knows " + std::to_string(known.size()) + " codes, among them: "
                   : " The service knows these codes: ";
    for (std::size_t i = 0; i < known.size() && i < kCodesShown; ++i)
        message += (i ? ", " : "") + known[i].code;
    if (known.size() > kCodesShown)
        message += " (see 'lumetra countries')";
    return message;
}

ComPtr<ILumetraCountry> FindCountry(ILumetraConnection* connection, const std::string& code) {
    ComPtr<ILumetraCountriesCollection> countries;
    Check(connection->get_Countries(countries.GetAddressOf()), "no countries");
    ComPtr<ILumetraCountry> country;
    if (Succeeded(countries->Find(code, country.GetAddressOf())) && country)
        return country;
    std::vector<KnownCountry> known;
    Walk<ILumetraCountriesCollection, ILumetraCountry>(countries.Get(), [&](ILumetraCountry* c) {
        known.push_back({Get(c, &ILumetraCountry::get_Code, "a country code"),
                         Get(c, &ILumetraCountry::get_Name, "a country name")});
    });
    throw OrderFailure(UnknownCountryMessage(code, known));
}

} // namespace orbisend

/*
 * Finds a country by an XPath test on its Code child.
 */
#include "catalogue/CountriesCollection.h"

#include "lumetra/Text.h"

namespace lumetra::net {

HRESULT CLumetraCountriesCollection::Find(const std::string& code, ILumetraCountry** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        std::string key = ToUpperAscii(Trimmed(code));
        // A code of blanks is empty after trimming and is refused before the query is built.
        if (key.empty())
            return E_INVALIDARG;
        return findByPath("Country[Code=" + XPathLiteral(key) + "]", MSG_COUNTRY_NOT_FOUND, item);
    });
}

} // namespace lumetra::net

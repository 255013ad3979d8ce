// Countries: a view over one Country element of the countries answer, and
// their collection.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateCountry(const XmlNode& element, ConnectionRef connection,
                      ILumetraCountry** country);

class CLumetraCountriesCollection final
    : public CatalogueCollection<CLumetraCountriesCollection, ILumetraCountriesCollection, ILumetraCountry> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraCountry** item) {
        return CreateCountry(element, source().connection, item);
    }
    // The code is trimmed and upper-cased before the lookup.
    HRESULT Find(const std::string& code, ILumetraCountry** item) override;
};

} // namespace lumetra::net

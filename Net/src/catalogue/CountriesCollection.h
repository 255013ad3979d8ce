// The countries of the countries answer.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/Country.h"

namespace lumetra::net {

class CLumetraCountriesCollection final
    : public CatalogueCollection<CLumetraCountriesCollection, ILumetraCountriesCollection,
                                 ILumetraCountry> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraCountry** item) {
        return CreateCountry(element, source().connection, item);
    }
    // The code is trimmed and upper-cased before the lookup.
    HRESULT Find(const std::string& code, ILumetraCountry** item) override;
};

} // namespace lumetra::net

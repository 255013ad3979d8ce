// Print services, the languages each offers, and their collections.
#pragma once

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT CreateService(const XmlNode& element, ConnectionRef connection,
                      ILumetraService** service);
HRESULT CreateServiceLanguage(const XmlNode& element, ILumetraServiceLanguage** language);

class CLumetraServicesCollection final
    : public CatalogueCollection<CLumetraServicesCollection, ILumetraServicesCollection, ILumetraService> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraService** item) {
        return CreateService(element, source().connection, item);
    }
    HRESULT Find(LONG id, ILumetraService** item) override;
};

// The children of a service's Languages element; the default one is named
// DftLangId.
class CLumetraServiceLanguagesCollection final
    : public CatalogueCollection<CLumetraServiceLanguagesCollection, ILumetraServiceLanguagesCollection,
                                 ILumetraServiceLanguage> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraServiceLanguage** item) {
        return CreateServiceLanguage(element, item);
    }
    HRESULT get_Default(ILumetraServiceLanguage** item) override;
    HRESULT Find(const std::string& code, ILumetraServiceLanguage** item) override;
};

} // namespace lumetra::net

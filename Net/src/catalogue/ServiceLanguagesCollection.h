// The languages a service offers.
#pragma once

#include "catalogue/CatalogueCollection.h"
#include "catalogue/ServiceLanguage.h"

namespace lumetra::net {

// The children of a service's Languages element; the default one is named
// DftLangId.
class CLumetraServiceLanguagesCollection final
    : public CatalogueCollection<CLumetraServiceLanguagesCollection,
                                 ILumetraServiceLanguagesCollection, ILumetraServiceLanguage> {
public:
    using CatalogueCollection::CatalogueCollection;

    HRESULT MakeElement(const XmlNode& element, ILumetraServiceLanguage** item) {
        return CreateServiceLanguage(element, item);
    }
    HRESULT get_Default(ILumetraServiceLanguage** item) override;
    HRESULT Find(const std::string& code, ILumetraServiceLanguage** item) override;
};

} // namespace lumetra::net

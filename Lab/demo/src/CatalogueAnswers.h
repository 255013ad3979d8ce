// The catalogue as the answers of GetCountries, GetServices and GetAllOptions carry it.
#pragma once

#include "CatalogueEntries.h"
#include "LabContext.h"
#include "XmlNode.h"

namespace lumetra::lab::demo {

class CatalogueAnswers {
public:
    static void AddCountry(XmlNode* parent, const CatalogueCountry& country);
    static void AddService(XmlNode* parent, const CatalogueService& service, const LabContext& lab);
    // Currency, Theme, ProductGroups, Products, PaymentMethods and DeliveryMethods.
    static void AddOptions(XmlNode* parent, const CatalogueService& service);
};

} // namespace lumetra::lab::demo

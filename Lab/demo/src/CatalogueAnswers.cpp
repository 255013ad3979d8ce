/*
 * Turns catalogue records into elements appended to a parent that the caller supplies. AddService
 * covers what identifies and describes a service, AddOptions what can be ordered from it; neither
 * calls the other. Prices are passed on in the hundredths the records hold. Only service addresses
 * need the LabContext, whose expand they go through.
 */
#include "CatalogueAnswers.h"

namespace lumetra::lab::demo {

namespace {

std::string YesNo(bool value) {
    return value ? "Y" : "N";
}

void AddProduct(XmlNode* products, const CatalogueProduct& p) {
    XmlNode& e = products->add("Product");
    e.add("Pname", p.name);
    // The braces widen the int to the type that prices have, and would not compile if a value
    // could be narrowed.
    e.add("Pid", std::int64_t{p.id});
    e.add("Price", p.price);
    e.add("GroupId", std::int64_t{p.groupId});
    // The client filters by GroupId but looks for a group's default by ProductGroup.
    e.add("ProductGroup", std::int64_t{p.groupId});
    e.add("Default", YesNo(p.isDefault));
    e.add("MinXRes", std::int64_t{p.minXRes});
    e.add("MinYRes", std::int64_t{p.minYRes});
    e.add("Height", std::int64_t{p.height});
    e.add("Width", std::int64_t{p.width});
    e.add("HeightHiRes", std::int64_t{p.heightHiRes});
    e.add("WidthHiRes", std::int64_t{p.widthHiRes});
    e.add("OptimalDpi", std::int64_t{p.optimalDpi});
    // This flag is the number 1 or 0, as in the data file, while Default is Y or N.
    e.add("VariableLength", std::int64_t{p.variableLength ? 1 : 0});
    // Aspect ratios stay the texts read from the file, so no rounding can change them.
    e.add("MinAspectRatio", p.minAspectRatio);
    e.add("MaxAspectRatio", p.maxAspectRatio);
    e.add("Ranking", std::int64_t{p.ranking});
    XmlNode& discount = e.add("QuantityDiscount");
    // The plain price is repeated here, so the discount element has a price even when the product
    // has no levels.
    discount.add("Price", p.price);
    for (const CatalogueLevel& level : p.levels) {
        XmlNode& l = discount.add("Level");
        l.add("MinQty", std::int64_t{level.minQuantity});
        l.add("Price", level.price);
    }
}

} // namespace

void CatalogueAnswers::AddCountry(XmlNode* parent, const CatalogueCountry& country) {
    XmlNode& e = parent->add("Country");
    e.add("Code", country.code);
    e.add("CountryName", country.name);
    for (const CatalogueTranslation& t : country.translations) {
        XmlNode& translation = e.add("Translation", t.text);
        translation.attribute("language", t.language);
        // The attribute is left out rather than set to N, so only default translations have it.
        if (t.isDefault) {
            translation.attribute("default", "Y");
        }
    }
}

void CatalogueAnswers::AddService(XmlNode* parent, const CatalogueService& service,
                                  const LabContext& lab) {
    XmlNode& e = parent->add("Service");
    e.add("Name", service.name);
    e.add("Seid", std::int64_t{service.id});
    e.add("Country", service.countryCode);
    XmlNode& languages = e.add("Languages");
    languages.add("DftLangId", service.defaultLanguage);
    for (const std::string& language : service.languages) {
        languages.add("Lang", language);
    }
    // An empty description adds no element, whereas an empty Theme is still added by AddOptions.
    if (!service.description.empty()) {
        e.add("ServiceDescriptionText", service.description);
    }
    // The record brings its own element name, so a service that lacks some address simply lacks
    // that element.
    for (const CatalogueUrl& url : service.urls) {
        e.add(url.element, lab.expand(url.url));
    }
}

void CatalogueAnswers::AddOptions(XmlNode* parent, const CatalogueService& service) {
    parent->add("Currency", service.currency);
    parent->add("Theme", service.theme);
    XmlNode& groups = parent->add("ProductGroups");
    for (const CatalogueGroup& g : service.groups) {
        XmlNode& e = groups.add("Group");
        e.add("Name", g.name);
        e.add("GroupId", std::int64_t{g.id});
        e.add("Description", g.description);
        // The reader has checked that this product exists and belongs to the group, so it can be
        // looked up among the Products below.
        e.add("DefaultProductId", std::int64_t{g.defaultProductId});
    }
    XmlNode& products = parent->add("Products");
    for (const CatalogueProduct& p : service.products) {
        AddProduct(&products, p);
    }
    XmlNode& payments = parent->add("PaymentMethods");
    for (const CataloguePayment& p : service.payments) {
        XmlNode& e = payments.add("Payment");
        e.add("Payname", p.name);
        e.add("Payid", std::int64_t{p.id});
        e.add("PaymentType", std::int64_t{p.type});
    }
    XmlNode& deliveries = parent->add("DeliveryMethods");
    for (const CatalogueDelivery& d : service.deliveries) {
        XmlNode& e = deliveries.add("Delivery");
        e.add("Dname", d.name);
        e.add("Did", std::int64_t{d.id});
        e.add("Dprice", d.price);
        e.add("Default", YesNo(d.isDefault));
    }
}

} // namespace lumetra::lab::demo

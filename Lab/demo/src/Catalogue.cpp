/*
 * Lookups are linear searches over the catalogue's vectors and return pointers into them, or null
 * when nothing matches. Such a pointer is good only while its vector is neither changed nor
 * destroyed. Loading is left to CatalogueReader, which in turn uses the country and product
 * lookups here to check the data it reads.
 */
#include "Catalogue.h"

#include "CatalogueReader.h"

#include <algorithm>

namespace lumetra::lab::demo {

namespace {

// Folds only A to Z, so the outcome does not depend on the locale, and other bytes must match
// exactly. Giving both end iterators makes texts of different length unequal, so a prefix does not
// match.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

// Needs only an `id` member in the elements, so one template serves services, products, payments
// and deliveries. The list must outlive the result, which points into it.
template <class List, class Key> auto FindById(const List& list, Key id) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.id == id; });
    return it == list.end() ? nullptr : &*it;
}

} // namespace

Catalogue Catalogue::Load(const std::string& path) {
    return CatalogueReader::Read(path);
}

const CatalogueCountry* Catalogue::country(std::string_view code) const {
    auto it = std::find_if(countries.begin(), countries.end(),
                           [&](const CatalogueCountry& c) { return c.code == code; });
    return it == countries.end() ? nullptr : &*it;
}

const CatalogueService* Catalogue::service(int id) const {
    return FindById(services, id);
}

const CatalogueAccount* Catalogue::account(std::string_view login) const {
    auto it = std::find_if(accounts.begin(), accounts.end(),
                           [&](const CatalogueAccount& a) { return a.login == login; });
    return it == accounts.end() ? nullptr : &*it;
}

const CataloguePromotion* Catalogue::promotion(std::string_view code) const {
    auto it = std::find_if(promotions.begin(), promotions.end(),
                           [&](const CataloguePromotion& p) { return EqualsNoCase(p.code, code); });
    return it == promotions.end() ? nullptr : &*it;
}

const CatalogueProduct* Catalogue::Product(const CatalogueService& service, int id) {
    return FindById(service.products, id);
}

const CataloguePayment* Catalogue::Payment(const CatalogueService& service, int id) {
    return FindById(service.payments, id);
}

const CatalogueDelivery* Catalogue::Delivery(const CatalogueService& service, int id) {
    return FindById(service.deliveries, id);
}

const CatalogueDelivery* Catalogue::DefaultDelivery(const CatalogueService& service) {
    auto it = std::find_if(service.deliveries.begin(), service.deliveries.end(),
                           [](const CatalogueDelivery& d) { return d.isDefault; });
    return it == service.deliveries.end() ? nullptr : &*it;
}

// The default language counts as offered even when the list of further languages does not repeat
// it.
bool Catalogue::OffersLanguage(const CatalogueService& service, std::string_view language) {
    return service.defaultLanguage == language ||
           std::find(service.languages.begin(), service.languages.end(), language) !=
               service.languages.end();
}

// An empty list means no restriction; the search alone would turn every country away.
bool Catalogue::ServesCountry(const CatalogueService& service, std::string_view code) {
    return service.customerCountries.empty() ||
           std::find(service.customerCountries.begin(), service.customerCountries.end(), code) !=
               service.customerCountries.end();
}

} // namespace lumetra::lab::demo

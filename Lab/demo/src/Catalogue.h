// The lab's reference data and prices, read once from its data file and never changed.
#pragma once

#include "CatalogueEntries.h"

#include <string>
#include <string_view>
#include <vector>

namespace lumetra::lab::demo {

class Catalogue {
public:
    // Reads and checks the data file. Throws std::runtime_error naming the file and the
    // first problem.
    static Catalogue Load(const std::string& path);

    ClientAdvice advice;
    std::vector<CatalogueAccount> accounts;
    std::vector<CatalogueCountry> countries;
    std::vector<CatalogueService> services;
    std::vector<CataloguePromotion> promotions;
    std::vector<std::string> declinedCards; // card numbers that are always declined

    const CatalogueCountry* country(std::string_view code) const;
    const CatalogueService* service(int id) const;
    const CatalogueAccount* account(std::string_view login) const;
    const CataloguePromotion* promotion(std::string_view code) const;

    static const CatalogueProduct* Product(const CatalogueService& service, int id);
    static const CataloguePayment* Payment(const CatalogueService& service, int id);
    static const CatalogueDelivery* Delivery(const CatalogueService& service, int id);
    static const CatalogueDelivery* DefaultDelivery(const CatalogueService& service);
    static bool OffersLanguage(const CatalogueService& service, std::string_view language);
    static bool ServesCountry(const CatalogueService& service, std::string_view code);
};

} // namespace lumetra::lab::demo

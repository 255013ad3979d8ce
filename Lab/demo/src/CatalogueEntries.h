// The records of the lab's catalogue, as its data file gives them. Element names in comments
// are those of the data file, which are also those of the answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::lab::demo {

struct CatalogueTranslation {
    std::string language; // attribute "language"
    std::string text;
    bool isDefault = false; // attribute default="Y"
};

struct CatalogueCountry {
    std::string code; // Code
    std::string name; // CountryName
    std::vector<CatalogueTranslation> translations;
};

struct CatalogueLevel {
    int minQuantity = 0;    // MinQty
    std::int64_t price = 0; // Price, hundredths
};

struct CatalogueProduct {
    int id = 0;             // Pid
    std::string name;       // Pname
    std::int64_t price = 0; // Price, hundredths
    int groupId = 0;        // GroupId (answered as ProductGroup too)
    bool isDefault = false; // Default: the default of its group
    int minXRes = 0, minYRes = 0;
    // As the data file and the answer name them: "Height" holds the print's long side.
    int height = 0, width = 0, heightHiRes = 0, widthHiRes = 0;
    int optimalDpi = 0;
    bool variableLength = false;
    std::string minAspectRatio, maxAspectRatio; // decimal texts
    int ranking = 0;
    std::vector<CatalogueLevel> levels; // QuantityDiscount/Level, ascending MinQty
};

struct CatalogueGroup {
    int id = 0;               // GroupId
    std::string name;         // Name
    std::string description;  // Description
    int defaultProductId = 0; // DefaultProductId
};

struct CataloguePayment {
    int id = 0;       // Payid
    std::string name; // Payname
    int type = 0;     // PaymentType: 0 invoice, 1 credit card
};

struct CatalogueDelivery {
    int id = 0;             // Did
    std::string name;       // Dname
    std::int64_t price = 0; // Dprice, hundredths
    bool isDefault = false; // Default
};

struct CatalogueUrl {
    std::string element; // ServiceIconURL, ServiceFAQURL, ...
    std::string url;
};

struct CatalogueService {
    int id = 0;              // Seid
    std::string name;        // Name
    std::string countryCode; // Country: a listed country, or for any country the open code
    std::vector<int> oemIds; // OemIds: the OEM ids that list this service
    // CustomerCountries: the countries whose customers it serves; empty: any country.
    std::vector<std::string> customerCountries;
    std::string defaultLanguage;        // Languages/DftLangId
    std::vector<std::string> languages; // Languages/Lang, besides the default
    std::string description;            // ServiceDescriptionText
    std::vector<CatalogueUrl> urls;
    std::string currency; // Currency
    std::string theme;    // Theme
    int vatPermille = 0;  // VatPercent, in tenths of a percent, included in the prices
    std::string vatText;  // VatText
    std::vector<CatalogueGroup> groups;
    std::vector<CatalogueProduct> products;
    std::vector<CataloguePayment> payments;
    std::vector<CatalogueDelivery> deliveries;
};

struct CataloguePromotion {
    std::string code;        // Code, compared without regard to case
    std::string description; // Description
    int percent = 0;         // Percent off the prints
    std::int64_t amount = 0; // Amount off the prints, hundredths
    bool freeDelivery = false;
};

struct CatalogueAccount {
    std::string login;        // Login
    std::string passwordHash; // PasswordHash: a libsodium crypto_pwhash_str hash
};

struct ClientAdvice {
    std::string currentVersion;   // CurrSwVersion
    int action = 0;               // SwVersionAction
    std::string info;             // SwInfo
    std::string whatsNewUrl;      // WhatsNewURL
    std::string upgradeUrl;       // ClientUpgradeURL
    std::string setupUrl;         // NewClientSetupURL
    std::int64_t packageSize = 0; // NewClientPackageSizeBytes
    bool forceUpdate = false;     // ForceUpdate
};

} // namespace lumetra::lab::demo

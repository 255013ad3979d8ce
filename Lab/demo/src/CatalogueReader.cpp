#include "CatalogueReader.h"

#include <algorithm>
#include <charconv>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>

namespace lumetra::lab::demo {

namespace {

// Frees the whole tree, also when a Problem is thrown half way. Node pointers belong to that tree
// and end with it, so the records keep copies of their texts.
struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using DocHandle = std::unique_ptr<xmlDoc, DocFree>;

// Text that libxml2 returns as a copy belongs to the caller and has to go back through xmlFree,
// not delete.
struct CharFree {
    void operator()(xmlChar* text) const { xmlFree(text); }
};

// A type of its own lets Read catch just these problems and put the path in front of them.
class Problem : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string NameOf(const xmlNode* node) {
    return reinterpret_cast<const char*>(node->name);
}

// Looks at direct children only and skips text and comment nodes. No match gives an empty list.
std::vector<const xmlNode*> Children(const xmlNode* node, std::string_view name) {
    std::vector<const xmlNode*> found;
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && NameOf(c) == name) {
            found.push_back(c);
        }
    }
    return found;
}

// When an element is repeated, the first one counts.
const xmlNode* Child(const xmlNode* node, std::string_view name) {
    std::vector<const xmlNode*> found = Children(node, name);
    return found.empty() ? nullptr : found.front();
}

// Joins the text of the node and of everything below it. Surrounding blanks are kept, which is why
// a number with a blank before it is refused later.
std::string Text(const xmlNode* node) {
    std::unique_ptr<xmlChar, CharFree> content(xmlNodeGetContent(node));
    return content ? reinterpret_cast<const char*>(content.get()) : "";
}

// A missing attribute and an empty one both come out as an empty text.
std::string Attribute(const xmlNode* node, const char* name) {
    std::unique_ptr<xmlChar, CharFree> value(
        xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
    return value ? reinterpret_cast<const char*>(value.get()) : "";
}

std::string Where(const xmlNode* node) {
    return NameOf(node) + " (line " + std::to_string(xmlGetLineNo(node)) + ")";
}

// Insists on the element, not on its content: an empty element gives an empty text. Callers that
// need more, such as ReadCountry, test for it themselves.
std::string Required(const xmlNode* node, std::string_view name) {
    const xmlNode* child = Child(node, name);
    if (child == nullptr) {
        throw Problem(Where(node) + " has no " + std::string(name));
    }
    return Text(child);
}

std::string Optional(const xmlNode* node, std::string_view name) {
    const xmlNode* child = Child(node, name);
    return child == nullptr ? std::string() : Text(child);
}

// The whole text must be consumed, so 12.5, +12 and 12 followed by a blank are refused, and so is
// a value too large for 64 bits. Both bounds are themselves allowed.
std::int64_t Number(const xmlNode* node, std::string_view name, std::int64_t min,
                    std::int64_t max) {
    std::string text = Required(node, name);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        throw Problem(Where(node) + ": " + std::string(name) + " \"" + text +
                      "\" is not a whole number from " + std::to_string(min) + " to " +
                      std::to_string(max));
    }
    return value;
}

// The cast loses nothing, since both bounds are ints and Number has already enforced them.
int Int(const xmlNode* node, std::string_view name, int min = 0, int max = 2147483647) {
    return static_cast<int>(Number(node, name, min, max));
}

// A flag is set when its text contains Y, y or 1; a missing element counts as no.
bool Yes(const xmlNode* node, std::string_view name) {
    return Optional(node, name).find_first_of("Yy1") != std::string::npos;
}

constexpr std::int64_t kMaxPrice = 100'000'000; // hundredths: a million units

// Without the element the defaults stand. Its parts are optional too, but a number that is present
// must be valid; the Child tests are needed because Int and Number throw on a missing element.
ClientAdvice ReadAdvice(const xmlNode* node) {
    ClientAdvice advice;
    if (node == nullptr) {
        return advice;
    }
    advice.currentVersion = Optional(node, "CurrSwVersion");
    advice.action = Child(node, "SwVersionAction") ? Int(node, "SwVersionAction") : 0;
    advice.info = Optional(node, "SwInfo");
    advice.whatsNewUrl = Optional(node, "WhatsNewURL");
    advice.upgradeUrl = Optional(node, "ClientUpgradeURL");
    advice.setupUrl = Optional(node, "NewClientSetupURL");
    advice.packageSize = Child(node, "NewClientPackageSizeBytes")
                             ? Number(node, "NewClientPackageSizeBytes", 0, 2147483647)
                             : 0;
    advice.forceUpdate = Yes(node, "ForceUpdate");
    return advice;
}

CatalogueCountry ReadCountry(const xmlNode* node) {
    CatalogueCountry country{Required(node, "Code"), Required(node, "CountryName"), {}};
    if (country.code.empty() || country.name.empty()) {
        throw Problem(Where(node) + " needs a Code and a CountryName");
    }
    for (const xmlNode* t : Children(node, "Translation")) {
        // For this attribute only Y or y counts, while flag elements also accept 1.
        std::string isDefault = Attribute(t, "default");
        country.translations.push_back({Attribute(t, "language"), Text(t),
                                        isDefault.find_first_of("Yy") != std::string::npos});
    }
    return country;
}

CatalogueProduct ReadProduct(const xmlNode* node) {
    CatalogueProduct p;
    // The third argument is the lower bound: ids, print sizes and the optimal dpi start at 1,
    // while minimum resolutions and the ranking may be 0.
    p.id = Int(node, "Pid", 1);
    p.name = Required(node, "Pname");
    p.price = Number(node, "Price", 0, kMaxPrice);
    p.groupId = Int(node, "GroupId", 1);
    p.isDefault = Yes(node, "Default");
    p.minXRes = Int(node, "MinXRes");
    p.minYRes = Int(node, "MinYRes");
    p.height = Int(node, "Height", 1);
    p.width = Int(node, "Width", 1);
    p.heightHiRes = Int(node, "HeightHiRes", 1);
    p.widthHiRes = Int(node, "WidthHiRes", 1);
    p.optimalDpi = Int(node, "OptimalDpi", 1);
    p.variableLength = Int(node, "VariableLength", 0, 1) != 0;
    p.minAspectRatio = Required(node, "MinAspectRatio");
    p.maxAspectRatio = Required(node, "MaxAspectRatio");
    p.ranking = Int(node, "Ranking");
    if (const xmlNode* discount = Child(node, "QuantityDiscount")) {
        for (const xmlNode* level : Children(discount, "Level")) {
            p.levels.push_back({Int(level, "MinQty", 1), Number(level, "Price", 0, kMaxPrice)});
        }
    }
    // Rising strictly also rules out duplicates: 10 after 10 fails just as 5 after 10 does.
    // Starting at 1 keeps i - 1 in range and lets products with no level or a single one pass.
    for (std::size_t i = 1; i < p.levels.size(); ++i) {
        if (p.levels[i].minQuantity <= p.levels[i - 1].minQuantity) {
            throw Problem(Where(node) + ": quantity levels must rise");
        }
    }
    return p;
}

// The insert reports whether the id was new, so the first repeat throws. Lookups by id return the
// first match, and a second entry with the same id could not be reached.
template <class List> void CheckUniqueIds(const List& list, const std::string& what) {
    std::set<int> ids;
    for (const auto& e : list) {
        if (!ids.insert(e.id).second) {
            throw Problem(what + " " + std::to_string(e.id) + " is listed twice");
        }
    }
}

// Fills the service in place and leaves rules between the lists to CheckOptions. A missing list
// element is skipped here; CheckOptions refuses the service if products, payments or deliveries
// stay empty.
void ReadOptions(const xmlNode* node, CatalogueService* s) {
    s->currency = Required(node, "Currency");
    s->theme = Optional(node, "Theme");
    // Counted in tenths of a percent: 190 means 19 percent, and the upper bound of 1000 means 100
    // percent.
    s->vatPermille = Int(node, "VatPercent", 0, 1000);
    s->vatText = Required(node, "VatText");
    if (const xmlNode* groups = Child(node, "ProductGroups")) {
        for (const xmlNode* g : Children(groups, "Group")) {
            // Values reach the fields of CatalogueGroup by position, so swapping the name and the
            // description would still compile. Braces evaluate from left to right, so the first
            // wrong element is the one reported.
            s->groups.push_back({Int(g, "GroupId", 1), Required(g, "Name"),
                                 Required(g, "Description"), Int(g, "DefaultProductId", 1)});
        }
    }
    if (const xmlNode* products = Child(node, "Products")) {
        for (const xmlNode* p : Children(products, "Product")) {
            s->products.push_back(ReadProduct(p));
        }
    }
    if (const xmlNode* payments = Child(node, "PaymentMethods")) {
        for (const xmlNode* p : Children(payments, "Payment")) {
            s->payments.push_back(
                {Int(p, "Payid", 1), Required(p, "Payname"), Int(p, "PaymentType", 0, 1)});
        }
    }
    if (const xmlNode* deliveries = Child(node, "DeliveryMethods")) {
        for (const xmlNode* d : Children(deliveries, "Delivery")) {
            s->deliveries.push_back({Int(d, "Did", 1), Required(d, "Dname"),
                                     Number(d, "Dprice", 0, kMaxPrice), Yes(d, "Default")});
        }
    }
}

void CheckOptions(const CatalogueService& s) {
    std::string where = "service " + std::to_string(s.id);
    CheckUniqueIds(s.groups, where + ": product group");
    CheckUniqueIds(s.products, where + ": product");
    CheckUniqueIds(s.payments, where + ": payment method");
    CheckUniqueIds(s.deliveries, where + ": delivery method");
    if (s.products.empty() || s.payments.empty() || s.deliveries.empty()) {
        throw Problem(where + " needs products, payment methods and delivery methods");
    }
    // With exactly one, DefaultDelivery finds an entry for a loaded service and does not depend on
    // the order of the list.
    if (std::count_if(s.deliveries.begin(), s.deliveries.end(),
                      [](const CatalogueDelivery& d) { return d.isDefault; }) != 1) {
        throw Problem(where + " needs exactly one default delivery method");
    }
    // Since there is at least one product by now, this also forces at least one group to exist.
    for (const CatalogueProduct& p : s.products) {
        if (std::none_of(s.groups.begin(), s.groups.end(),
                         [&](const CatalogueGroup& g) { return g.id == p.groupId; })) {
            throw Problem(where + ": product " + std::to_string(p.id) + " names no known group");
        }
    }
    // If group 2 names product 7 as its default, product 7 must exist and have group id 2.
    for (const CatalogueGroup& g : s.groups) {
        const CatalogueProduct* product = Catalogue::Product(s, g.defaultProductId);
        if (product == nullptr || product->groupId != g.id) {
            throw Problem(where + ": group " + std::to_string(g.id) +
                          " has a default product outside the group");
        }
    }
}

CatalogueService ReadService(const xmlNode* node, const Catalogue& catalogue) {
    CatalogueService s;
    s.id = Int(node, "Seid", 1);
    s.name = Required(node, "Name");
    s.countryCode = Required(node, "Country");
    std::istringstream oems(Required(node, "OemIds"));
    for (int oem = 0; oems >> oem;) {
        s.oemIds.push_back(oem);
    }
    std::istringstream countries(Optional(node, "CustomerCountries"));
    for (std::string code; countries >> code;) {
        if (catalogue.country(code) == nullptr) {
            throw Problem(Where(node) + ": customer country " + code + " is not listed");
        }
        s.customerCountries.push_back(code);
    }
    // A service for customers in any country gives the code clients take for "open to every
    // country", which names no country of the list.
    if (catalogue.country(s.countryCode) == nullptr && !s.customerCountries.empty()) {
        throw Problem(Where(node) + ": country " + s.countryCode + " is not listed");
    }
    const xmlNode* languages = Child(node, "Languages");
    if (languages == nullptr || Child(languages, "DftLangId") == nullptr) {
        throw Problem(Where(node) + " needs Languages with a DftLangId");
    }
    s.defaultLanguage = Text(Child(languages, "DftLangId"));
    for (const xmlNode* l : Children(languages, "Lang")) {
        s.languages.push_back(Text(l));
    }
    s.description = Optional(node, "ServiceDescriptionText");
    for (const char* url : {"ServiceIconURL", "ServiceLogoURL", "ServiceFAQURL",
                            "ServiceContactURL", "ServiceHomePageURL"}) {
        if (Child(node, url) != nullptr) {
            s.urls.push_back({url, Optional(node, url)});
        }
    }
    const xmlNode* options = Child(node, "Options");
    if (options == nullptr) {
        throw Problem(Where(node) + " has no Options");
    }
    ReadOptions(options, &s);
    CheckOptions(s);
    return s;
}

CataloguePromotion ReadPromotion(const xmlNode* node) {
    CataloguePromotion p;
    p.code = Required(node, "Code");
    p.description = Required(node, "Description");
    // Either reduction may be missing and then counts as 0; a promotion may also have both.
    p.percent = Child(node, "Percent") ? Int(node, "Percent", 0, 100) : 0;
    p.amount = Child(node, "Amount") ? Number(node, "Amount", 0, kMaxPrice) : 0;
    p.freeDelivery = Yes(node, "FreeDelivery");
    if (p.code.empty()) {
        throw Problem(Where(node) + " has an empty Code");
    }
    return p;
}

Catalogue ReadRoot(const xmlNode* root) {
    Catalogue c;
    c.advice = ReadAdvice(Child(root, "ClientAdvice"));
    if (const xmlNode* accounts = Child(root, "Accounts")) {
        for (const xmlNode* a : Children(accounts, "Account")) {
            c.accounts.push_back({Required(a, "Login"), Required(a, "PasswordHash")});
        }
    }
    if (const xmlNode* countries = Child(root, "Countries")) {
        for (const xmlNode* country : Children(countries, "Country")) {
            // Searches the countries read so far, so the second of two equal codes is the one
            // reported, with its line.
            if (c.country(Required(country, "Code")) != nullptr) {
                throw Problem(Where(country) + ": the code is listed twice");
            }
            c.countries.push_back(ReadCountry(country));
        }
    }
    if (const xmlNode* services = Child(root, "Services")) {
        for (const xmlNode* s : Children(services, "Service")) {
            // The catalogue is passed while still being built: its countries are complete, its
            // services are not.
            c.services.push_back(ReadService(s, c));
        }
    }
    // Runs over the finished list, so a problem within a service is reported ahead of a repeated
    // id.
    CheckUniqueIds(c.services, "service");
    if (const xmlNode* promotions = Child(root, "Promotions")) {
        for (const xmlNode* p : Children(promotions, "Promotion")) {
            c.promotions.push_back(ReadPromotion(p));
        }
    }
    if (const xmlNode* declined = Child(root, "DeclinedCards")) {
        for (const xmlNode* n : Children(declined, "Number")) {
            c.declinedCards.push_back(Text(n));
        }
    }
    // Advice, accounts, promotions and declined cards may be missing, but nothing can be offered
    // without these two.
    if (c.countries.empty() || c.services.empty()) {
        throw Problem("the catalogue needs countries and services");
    }
    return c;
}

} // namespace

Catalogue CatalogueReader::Read(const std::string& path) {
    // XML_PARSE_NONET keeps the parser off the network. The last two options stop libxml2 from
    // printing its own messages, so a malformed file shows only as a null document.
    DocHandle doc(xmlReadFile(path.c_str(), nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR |
                                  XML_PARSE_NOWARNING));
    if (!doc) {
        throw std::runtime_error("catalogue " + path + ": cannot be read as XML");
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || NameOf(root) != "Catalogue") {
        throw std::runtime_error("catalogue " + path + ": the root element is not Catalogue");
    }
    try {
        return ReadRoot(root);
    } catch (const Problem& problem) {
        // Rethrown as a plain runtime_error with the path in front. The document handle lives
        // outside the try block, so the nodes stay valid for the whole reading.
        throw std::runtime_error("catalogue " + path + ": " + problem.what());
    }
}

} // namespace lumetra::lab::demo

#include "Connection.h"

#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "catalogue/CountriesCollection.h"
#include "catalogue/DeliveryMethodsCollection.h"
#include "catalogue/PaymentMethodsCollection.h"
#include "catalogue/ProductGroupsCollection.h"
#include "catalogue/ProductsCollection.h"
#include "catalogue/ServicesCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "lumetra/Text.h"

namespace lumetra::net {

namespace {
// Open reports the request cycle's sites (1 to 6) as well.
enum Site { kSiteState = 1, kSiteNotFound = 2, kSiteCreate = 3, kSiteInsecureBase = 7 };
} // namespace

// The link holds a plain pointer back to this object, not a counted reference, so an object that
// keeps the link does not keep the connection alive.
CLumetraConnection::CLumetraConnection() : link_(std::make_shared<ConnectionLink>(this)) {
}

// Releasing a connection sends nothing, not even a logout; it only stops
// the keep-alive worker.
CLumetraConnection::~CLumetraConnection() {
    // Collections and countries may still hold the shared link after this, so it has to be cut
    // while the connection's members still exist.
    link_->cut();
    StopKeepAlive();
}

HRESULT CLumetraConnection::Open(const std::string& bstrRootServer, LONG lOemID,
                                 VARIANT_BOOL fUseTestServer,
                                 const std::string& bstrUserAgentSuffix) {
    return Guarded([&] {
        lastZorvStatus_ = 0;
        userAgentSuffix_ = Trimmed(bstrUserAgentSuffix);

        Request getServer("Open", "GetServer", Format("?version=%d", kProtocolVersion));
        getServer.base = Base::Explicit;
        getServer.explicitBase = Trimmed(bstrRootServer);
        // The test server answers in the same form, under the same names.
        if (fUseTestServer)
            getServer.script = "GetTestServer.cpl";
        getServer.reportCreationFailure = true;
        getServer.retriedWhenUnsent = true;
        XmlDocument answer;
        HRESULT hr = RunRequest(getServer, &answer);
        if (Failed(hr))
            return hr;

        std::string server, path;
        hr = ReadNodeText(answer.asNode(), "/GetServer/HTTPServer", true, &server);
        if (Failed(hr))
            return hr;
        hr = ReadNodeText(answer.asNode(), "/GetServer/HTTPPath", true, &path);
        if (Failed(hr))
            return hr;
        std::string httpBase, httpsBase;
        hr = ResolveUrl("http://" + server, path, &httpBase);
        if (Failed(hr))
            return hr;
        hr = ResolveUrl("https://" + server, path, &httpsBase);
        if (Failed(hr))
            return hr;
        // A path that carries a scheme of its own replaces the base's: an
        // "http://" path would send the login and the card numbers in clear.
        if (!EqualsIgnoreCaseAscii(std::string_view(httpsBase).substr(0, 8), "https://")) {
            ReportMessage(MSG_INSECURE_SECURE_BASE, "Open", kSiteInsecureBase);
            return E_FAIL;
        }
        httpBase_ = std::move(httpBase);
        httpsBase_ = std::move(httpsBase);
        isOpen_ = true;

        hr = GetCountries();
        if (Failed(hr))
            return hr;
        hr = GetServices(lOemID);
        if (Failed(hr))
            return hr;
        oemId_ = lOemID;
        return S_OK;
    });
}

HRESULT CLumetraConnection::GetCountries() {
    if (!isOpen_) {
        ReportMessage(MSG_NOT_OPEN, "GetCountries", kSiteState);
        return E_UNEXPECTED;
    }
    Request request("GetCountries", "GetCountries");
    request.retriedWhenUnsent = true;
    XmlDocument answer;
    HRESULT hr = RunRequest(request, &answer);
    if (Succeeded(hr))
        countriesDocument_ = std::move(answer);
    return hr;
}

HRESULT CLumetraConnection::GetServices(LONG oemId) {
    if (!isOpen_) {
        ReportMessage(MSG_NOT_OPEN, "GetServices", kSiteState);
        return E_UNEXPECTED;
    }
    Request request("GetServices", "GetServices", Format("?oemid=%d", oemId), kShortQueryLength);
    request.retriedWhenUnsent = true;
    XmlDocument answer;
    HRESULT hr = RunRequest(request, &answer);
    if (Succeeded(hr))
        servicesDocument_ = std::move(answer);
    return hr;
}

HRESULT CLumetraConnection::GetAllOptions() {
    return LoggedInRequest("GetAllOptions", [&] {
        Request request("GetAllOptions", "GetAllOptions", "?sid=" + sessionId_, kShortQueryLength);
        request.retriedWhenUnsent = true;
        XmlDocument answer;
        HRESULT hr = RunRequest(request, &answer);
        if (Succeeded(hr))
            optionsDocument_ = std::move(answer);
        return hr;
    });
}

HRESULT CLumetraConnection::get_LastZORVStatus(LONG* status) {
    if (!status)
        return E_INVALIDARG;
    *status = lastZorvStatus_;
    return S_OK;
}

// Shared body of the six collection getters. The caller picks the document, the message for a
// document not yet loaded, and two paths: one for the elements, one for the node that contains
// them. `out` is nulled before anything can fail, so a caller sees null after an early error.
template <class Collection, class Interface>
HRESULT CLumetraConnection::MakeCollection(const XmlDocument& document, int missingMessage,
                                           const char* method, const char* elementsPath,
                                           const char* containerPath, Interface** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    return Guarded([&] {
        if (document.isNull()) {
            ReportMessage(missingMessage, method, kSiteState);
            return E_UNEXPECTED;
        }
        XmlNodeList elements = document.selectNodes(elementsPath);
        std::optional<XmlNode> container = document.selectSingleNode(containerPath);
        // The container tells an empty list from a malformed answer: "/GetAllOptions/Products"
        // without a Product gives an empty collection, while an answer lacking Products itself is
        // an error.
        if (!container) {
            ReportMissingNode(containerPath);
            return E_UNEXPECTED;
        }
        HRESULT hr =
            CreateObject<Collection>(out, CatalogueSource{std::move(elements), *container, link_});
        // Out of memory gets its message here; any other failure code is passed on without one.
        if (hr == E_OUTOFMEMORY)
            ReportMessage(MSG_OUT_OF_MEMORY, method, kSiteCreate);
        return hr;
    });
}

// Tests the countries document rather than isOpen_, so it depends on GetCountries having succeeded
// once.
HRESULT CLumetraConnection::get_Countries(ILumetraCountriesCollection** countries) {
    return MakeCollection<CLumetraCountriesCollection>(countriesDocument_, MSG_NOT_OPEN,
                                                       "get_Countries", "/GetCountries/Country",
                                                       "/GetCountries", countries);
}

HRESULT CLumetraConnection::get_Services(ILumetraServicesCollection** services) {
    return MakeCollection<CLumetraServicesCollection>(servicesDocument_, MSG_NOT_OPEN,
                                                      "get_Services", "/GetServices/Service",
                                                      "/GetServices", services);
}

// This getter and the three after it depend on optionsDocument_, not on isLoggedIn_: what counts
// is that GetAllOptions has delivered an answer.
HRESULT CLumetraConnection::get_ProductGroups(ILumetraProductGroupsCollection** groups) {
    return MakeCollection<CLumetraProductGroupsCollection>(
        optionsDocument_, MSG_NOT_LOGGED_IN, "get_ProductGroups",
        "/GetAllOptions/ProductGroups/Group", "/GetAllOptions/ProductGroups", groups);
}

HRESULT CLumetraConnection::get_Products(ILumetraProductsCollection** products) {
    return MakeCollection<CLumetraProductsCollection>(
        optionsDocument_, MSG_NOT_LOGGED_IN, "get_Products", "/GetAllOptions/Products/Product",
        "/GetAllOptions/Products", products);
}

HRESULT CLumetraConnection::get_PaymentMethods(ILumetraPaymentMethodsCollection** methods) {
    return MakeCollection<CLumetraPaymentMethodsCollection>(
        optionsDocument_, MSG_NOT_LOGGED_IN, "get_PaymentMethods",
        "/GetAllOptions/PaymentMethods/Payment", "/GetAllOptions/PaymentMethods", methods);
}

HRESULT CLumetraConnection::get_DeliveryMethods(ILumetraDeliveryMethodsCollection** methods) {
    return MakeCollection<CLumetraDeliveryMethodsCollection>(
        optionsDocument_, MSG_NOT_LOGGED_IN, "get_DeliveryMethods",
        "/GetAllOptions/DeliveryMethods/Delivery", "/GetAllOptions/DeliveryMethods", methods);
}

// Gives the complete plain http base, path included, not the bare host name from the GetServer
// answer.
HRESULT CLumetraConnection::get_CommerceServer(std::string* server) {
    if (!server)
        return E_INVALIDARG;
    server->clear();
    return Guarded([&] {
        if (!isOpen_) {
            ReportMessage(MSG_NOT_OPEN, "get_CommerceServer", kSiteState);
            return E_UNEXPECTED;
        }
        *server = httpBase_;
        return S_OK;
    });
}

// Reads one text from the options for Currency and WebUploadTheme. The result is cleared first, so
// text from an earlier call does not survive when the options are not loaded.
HRESULT CLumetraConnection::OptionsText(const char* path, const char* method, std::string* out) {
    if (!out)
        return E_INVALIDARG;
    out->clear();
    return Guarded([&] {
        if (optionsDocument_.isNull()) {
            ReportMessage(MSG_NOT_LOGGED_IN, method, kSiteState);
            return E_UNEXPECTED;
        }
        return ReadNodeText(optionsDocument_.asNode(), path, true, out);
    });
}

HRESULT CLumetraConnection::get_Currency(std::string* currency) {
    return OptionsText("/GetAllOptions/Currency", "get_Currency", currency);
}

HRESULT CLumetraConnection::get_WebUploadTheme(std::string* theme) {
    return OptionsText("/GetAllOptions/Theme", "get_WebUploadTheme", theme);
}

HRESULT CLumetraConnection::get_IsOpen(VARIANT_BOOL* open) {
    if (!open)
        return E_INVALIDARG;
    *open = ToVariantBool(isOpen_);
    return S_OK;
}

HRESULT CLumetraConnection::get_IsLoggedIn(VARIANT_BOOL* loggedIn) {
    if (!loggedIn)
        return E_INVALIDARG;
    *loggedIn = ToVariantBool(isLoggedIn_);
    return S_OK;
}

// Finds the country by its trimmed code, then picks a name in falling order of preference: the
// translation for the language, the translation marked as default, the country's own CountryName.
// The code is compared with case, as XPath equality does, so "ch" does not match "CH".
HRESULT CLumetraConnection::ResolveCountryName(const std::string& code, const std::string& language,
                                               std::string* name) {
    if (!name)
        return E_INVALIDARG;
    name->clear();
    return Guarded([&] {
        if (countriesDocument_.isNull()) {
            ReportMessage(MSG_NOT_OPEN, "ResolveCountryName", kSiteState);
            return E_UNEXPECTED;
        }
        std::string key = Trimmed(code);
        std::string lang = Trimmed(language);
        if (key.empty())
            return E_INVALIDARG;
        // The code comes from the caller, so it is turned into an XPath literal; pasted in raw, a
        // quote in it would break the expression.
        std::string path = "/GetCountries/Country[Code=" + XPathLiteral(key) + "]";
        std::optional<XmlNode> country;
        // A path over the limit, counted in UTF-16 units, is not searched at all; `country` stays
        // empty and the caller gets the same error as for an unknown code.
        if (Utf16Length(path) <= kShortQueryLength)
            country = countriesDocument_.selectSingleNode(path);
        if (!country) {
            ReportMessage(MSG_INVALID_COUNTRY_CODE, "ResolveCountryName", kSiteNotFound);
            return E_FAIL;
        }
        // Written to the result at once, as the fallback that stands when no language is given or
        // no usable translation turns up.
        HRESULT hr = ReadNodeText(*country, "CountryName", true, name);
        if (Failed(hr))
            return hr;
        // Tries the language in capitals and as given: "de" matches "DE" or "de", but "De" matches
        // "DE" or "De" and not "de".
        if (!lang.empty()) {
            std::optional<XmlNode> translation = country->selectSingleNode(
                "Translation[@language=" + XPathLiteral(ToUpperAscii(lang)) +
                " or @language=" + XPathLiteral(lang) + "]");
            if (!translation)
                translation =
                    country->selectSingleNode("Translation[@default=\"Y\" or @default=\"y\"]");
            if (translation) {
                std::string text = translation->text();
                // An empty translation must not wipe out the CountryName already in the result.
                if (!text.empty())
                    *name = std::move(text);
            }
        }
        return S_OK;
    });
}

// Same lookup by trimmed code as ResolveCountryName, but hands out a country object tied to link_.
// A blank code gives E_INVALIDARG without a message, an unknown one E_FAIL with a message; in both
// cases `country` is null.
HRESULT CLumetraConnection::FindCountry(const std::string& code, ILumetraCountry** country) {
    if (!country)
        return E_INVALIDARG;
    *country = nullptr;
    return Guarded([&] {
        if (countriesDocument_.isNull()) {
            ReportMessage(MSG_NOT_OPEN, "FindCountry", kSiteState);
            return E_UNEXPECTED;
        }
        std::string key = Trimmed(code);
        if (key.empty())
            return E_INVALIDARG;
        std::optional<XmlNode> element = countriesDocument_.selectSingleNode(
            "/GetCountries/Country[Code=" + XPathLiteral(key) + "]");
        if (!element) {
            ReportMessage(MSG_INVALID_COUNTRY_CODE, "FindCountry", kSiteNotFound);
            return E_FAIL;
        }
        HRESULT hr = CreateCountry(*element, link_, country);
        if (hr == E_OUTOFMEMORY)
            ReportMessage(MSG_OUT_OF_MEMORY, "FindCountry", kSiteCreate);
        return hr;
    });
}

} // namespace lumetra::net

/*
 * Presents a print service from its XML element, reading texts and id from child nodes on each
 * call. Two properties give objects instead: the country, for which the element holds just a code
 * that the connection resolves, and the languages, which become a new collection over the
 * element's own children. The connection is therefore kept for the country lookup and handed on to
 * the collection.
 */
#include "catalogue/Service.h"

#include "catalogue/CatalogueProperty.h"
#include "catalogue/ServiceLanguagesCollection.h"

namespace lumetra::net {

namespace {

class CLumetraService final : public Object<CLumetraService, ILumetraService> {
public:
    CLumetraService(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "Name", true, name);
    }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Seid", id); }

    // Follows the country code through the connection, each time anew.
    HRESULT get_Country(ILumetraCountry** country) override {
        if (!country)
            return E_INVALIDARG;
        *country = nullptr;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            std::string code;
            // The code is required: without it the call fails here, and the connection is not
            // asked.
            HRESULT hr = ReadNodeText(element_, "Country", true, &code);
            if (Failed(hr))
                return hr;
            // Locked anew for each call and held in a local, so that the connection stays alive
            // until the country has been looked up.
            ComPtr<ILumetraConnectionInternal> connection = Lock(connection_);
            if (!connection)
                return E_UNEXPECTED;
            return connection->FindCountry(code, country);
        });
    }

    // The code as the element holds it; unlike get_Country, this needs no connection.
    HRESULT get_CountryCode(std::string* code) override {
        return TextProperty(element_, "Country", true, code);
    }

    HRESULT get_Languages(ILumetraServiceLanguagesCollection** languages) override {
        if (!languages)
            return E_INVALIDARG;
        *languages = nullptr;
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            // The elements are the children of Languages, but the container is the service element
            // itself, because the collection's own searches use paths that start with
            // "Languages/".
            HRESULT hr = CreateObject<CLumetraServiceLanguagesCollection>(
                languages,
                CatalogueSource{element_.selectNodes("Languages/*"), element_, connection_});
            // Error information is added for a lack of memory alone; another failure code is
            // returned as it came.
            if (hr == E_OUTOFMEMORY)
                SetErrorInfoFromResource(MSG_OUT_OF_MEMORY);
            return hr;
        });
    }

    // This text and the addresses below are passed as not required, so a service may leave them
    // out, whereas Name and Country are expected to be there.
    HRESULT get_DescriptionText(std::string* text) override {
        return TextProperty(element_, "ServiceDescriptionText", false, text);
    }
    HRESULT get_IconURL(std::string* url) override {
        return TextProperty(element_, "ServiceIconURL", false, url);
    }
    HRESULT get_LogoURL(std::string* url) override {
        return TextProperty(element_, "ServiceLogoURL", false, url);
    }
    HRESULT get_FAQURL(std::string* url) override {
        return TextProperty(element_, "ServiceFAQURL", false, url);
    }
    HRESULT get_ContactURL(std::string* url) override {
        return TextProperty(element_, "ServiceContactURL", false, url);
    }
    HRESULT get_HomePageURL(std::string* url) override {
        return TextProperty(element_, "ServiceHomePageURL", false, url);
    }

private:
    XmlNode element_;
    ConnectionRef connection_;
};

} // namespace

HRESULT CreateService(const XmlNode& element, ConnectionRef connection, ILumetraService** service) {
    return CreateObject<CLumetraService>(service, element, std::move(connection));
}

} // namespace lumetra::net

#include "catalogue/Service.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraService final : public Object<CLumetraService, ILumetraService> {
public:
    CLumetraService(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override { return TextProperty(element_, "Name", true, name); }
    HRESULT get_ID(LONG* id) override { return LongProperty(element_, "Seid", id); }

    // Follows the country code through the connection, each time anew.
    HRESULT get_Country(ILumetraCountry** country) override {
        if (!country) return E_INVALIDARG;
        *country = nullptr;
        if (element_.isNull()) return E_UNEXPECTED;
        return Guarded([&] {
            std::string code;
            HRESULT hr = ReadNodeText(element_, "Country", true, &code);
            if (Failed(hr)) return hr;
            ComPtr<ILumetraConnectionInternal> connection = Lock(connection_);
            if (!connection) return E_UNEXPECTED;
            return connection->FindCountry(code, country);
        });
    }

    HRESULT get_CountryCode(std::string* code) override {
        return TextProperty(element_, "Country", true, code);
    }

    HRESULT get_Languages(ILumetraServiceLanguagesCollection** languages) override {
        if (!languages) return E_INVALIDARG;
        *languages = nullptr;
        if (element_.isNull()) return E_UNEXPECTED;
        return Guarded([&] {
            HRESULT hr = CreateObject<CLumetraServiceLanguagesCollection>(
                languages, CatalogueSource{element_.selectNodes("Languages/*"), element_, connection_});
            if (hr == E_OUTOFMEMORY) SetErrorInfoFromResource(MSG_OUT_OF_MEMORY);
            return hr;
        });
    }

    HRESULT get_DescriptionText(std::string* text) override {
        return TextProperty(element_, "ServiceDescriptionText", false, text);
    }
    HRESULT get_IconURL(std::string* url) override { return TextProperty(element_, "ServiceIconURL", false, url); }
    HRESULT get_LogoURL(std::string* url) override { return TextProperty(element_, "ServiceLogoURL", false, url); }
    HRESULT get_FAQURL(std::string* url) override { return TextProperty(element_, "ServiceFAQURL", false, url); }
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

class CLumetraServiceLanguage final : public Object<CLumetraServiceLanguage, ILumetraServiceLanguage> {
public:
    explicit CLumetraServiceLanguage(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Code(std::string* code) override {
        if (!code) return E_INVALIDARG;
        code->clear();
        if (element_.isNull()) return E_UNEXPECTED;
        return Guarded([&] {
            *code = element_.text();
            return S_OK;
        });
    }

    HRESULT get_IsDefault(VARIANT_BOOL* isDefault) override {
        if (!isDefault) return E_INVALIDARG;
        *isDefault = VARIANT_FALSE;
        if (element_.isNull()) return E_UNEXPECTED;
        *isDefault = ToVariantBool(EqualsIgnoreCaseAscii(element_.name(), "DftLangId"));
        return S_OK;
    }

private:
    XmlNode element_;
};

} // namespace

HRESULT CreateService(const XmlNode& element, ConnectionRef connection,
                      ILumetraService** service) {
    return CreateObject<CLumetraService>(service, element, std::move(connection));
}

HRESULT CreateServiceLanguage(const XmlNode& element, ILumetraServiceLanguage** language) {
    return CreateObject<CLumetraServiceLanguage>(language, element);
}

HRESULT CLumetraServicesCollection::Find(LONG id, ILumetraService** item) {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        return findByPath("Service[Seid=\"" + UnsignedId(id) + "\"]", MSG_SERVICE_NOT_FOUND, item);
    });
}

HRESULT CLumetraServiceLanguagesCollection::get_Default(ILumetraServiceLanguage** item) {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] { return findByPath("Languages/DftLangId", MSG_NO_DEFAULT_LANGUAGE, item); });
}

HRESULT CLumetraServiceLanguagesCollection::Find(const std::string& code, ILumetraServiceLanguage** item) {
    if (!item) return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        std::string key = Trimmed(code);
        if (key.empty()) return E_INVALIDARG;
        return findByPath("Languages/*[. = " + XPathLiteral(key) + "]", MSG_LANGUAGE_NOT_FOUND, item);
    });
}

} // namespace lumetra::net

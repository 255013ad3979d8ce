/*
 * Wraps a country element and reads its name and code from it at each call. The localized name
 * starts from the code, asks the connection to resolve it, and falls back to the name in the
 * element.
 */
#include "catalogue/Country.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraCountry final : public Object<CLumetraCountry, ILumetraCountry> {
public:
    CLumetraCountry(XmlNode element, ConnectionRef connection)
        : element_(std::move(element)), connection_(std::move(connection)) {}

    HRESULT get_Name(std::string* name) override {
        return TextProperty(element_, "CountryName", true, name);
    }

    // The name in a language; the plain name (and S_FALSE) when the
    // connection cannot resolve one.
    HRESULT get_LocalizedName(const std::string& language, std::string* name) override {
        if (!name)
            return E_INVALIDARG;
        name->clear();
        if (element_.isNull())
            return E_UNEXPECTED;
        if (language.empty())
            return E_INVALIDARG;
        return Guarded([&] {
            std::string code;
            HRESULT hr = get_Code(&code);
            if (Failed(hr))
                return hr;
            ComPtr<ILumetraConnectionInternal> connection = Lock(connection_);
            // No connection and a failed resolve both fall through to the plain name.
            if (connection && Succeeded(connection->ResolveCountryName(code, language, name)))
                return S_OK;
            // get_Name clears the string first, so nothing from a failed resolve remains in it.
            hr = get_Name(name);
            // S_FALSE still passes Succeeded; only a comparison with S_OK tells the caller that
            // the language was not applied.
            return Failed(hr) ? hr : S_FALSE;
        });
    }

    HRESULT get_Code(std::string* code) override {
        return TextProperty(element_, "Code", true, code);
    }

private:
    XmlNode element_;
    ConnectionRef connection_;
};

} // namespace

HRESULT CreateCountry(const XmlNode& element, ConnectionRef connection, ILumetraCountry** country) {
    return CreateObject<CLumetraCountry>(country, element, std::move(connection));
}

} // namespace lumetra::net

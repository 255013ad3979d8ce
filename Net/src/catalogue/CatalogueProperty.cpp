#include "catalogue/CatalogueProperty.h"

#include "catalogue/CatalogueCollection.h"

namespace lumetra::net {

HRESULT TextProperty(const XmlNode& element, const char* path, bool required, std::string* out) {
    if (!out)
        return E_INVALIDARG;
    out->clear();
    if (element.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeText(element, path, required, out); });
}

HRESULT LongProperty(const XmlNode& element, const char* path, LONG* out) {
    if (!out)
        return E_INVALIDARG;
    *out = 0;
    if (element.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeLong(element, path, true, out); });
}

HRESULT MoneyProperty(const XmlNode& element, const char* path, Money* out) {
    if (!out)
        return E_INVALIDARG;
    *out = Money{};
    if (element.isNull())
        return E_UNEXPECTED;
    return Guarded([&] { return ReadNodeSmallCurrency(element, path, true, out); });
}

HRESULT ReadHundredths(const XmlNode& element, const char* path, Money* out) {
    return ReadNodeCurrency(element, path, true, out);
}

HRESULT YesProperty(const XmlNode& element, const char* path, VARIANT_BOOL* out) {
    if (!out)
        return E_INVALIDARG;
    *out = VARIANT_FALSE;
    if (element.isNull())
        return E_UNEXPECTED;
    return Guarded([&] {
        std::string text;
        HRESULT hr = ReadNodeText(element, path, true, &text);
        if (Failed(hr))
            return hr;
        *out = ToVariantBool(IsYes(text));
        return S_OK;
    });
}

} // namespace lumetra::net

/*
 * Presents one child of a service's Languages element as a language: the element's text is the
 * code, and its name, not its content, tells whether it is the default.
 */
#include "catalogue/ServiceLanguage.h"

#include "catalogue/CatalogueProperty.h"

namespace lumetra::net {

namespace {

class CLumetraServiceLanguage final
    : public Object<CLumetraServiceLanguage, ILumetraServiceLanguage> {
public:
    explicit CLumetraServiceLanguage(XmlNode element) : element_(std::move(element)) {}

    HRESULT get_Code(std::string* code) override {
        if (!code)
            return E_INVALIDARG;
        // Emptied before the null check, so a call that fails does not leave an earlier code with
        // the caller.
        code->clear();
        if (element_.isNull())
            return E_UNEXPECTED;
        return Guarded([&] {
            *code = element_.text();
            return S_OK;
        });
    }

    // An element named DftLangId gives VARIANT_TRUE whatever its text is; letter case in the name
    // does not matter.
    HRESULT get_IsDefault(VARIANT_BOOL* isDefault) override {
        if (!isDefault)
            return E_INVALIDARG;
        *isDefault = VARIANT_FALSE;
        if (element_.isNull())
            return E_UNEXPECTED;
        *isDefault = ToVariantBool(EqualsIgnoreCaseAscii(element_.name(), "DftLangId"));
        return S_OK;
    }

private:
    XmlNode element_;
};

} // namespace

HRESULT CreateServiceLanguage(const XmlNode& element, ILumetraServiceLanguage** language) {
    return CreateObject<CLumetraServiceLanguage>(language, element);
}

} // namespace lumetra::net

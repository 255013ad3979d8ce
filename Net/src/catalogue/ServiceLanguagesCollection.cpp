/*
 * Finds a service's languages by XPath: the default one by its element name, others by their text.
 */
#include "catalogue/ServiceLanguagesCollection.h"

#include "lumetra/Text.h"

namespace lumetra::net {

HRESULT CLumetraServiceLanguagesCollection::get_Default(ILumetraServiceLanguage** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    return Guarded(
        [&] { return findByPath("Languages/DftLangId", MSG_NO_DEFAULT_LANGUAGE, item); });
}

HRESULT CLumetraServiceLanguagesCollection::Find(const std::string& code,
                                                 ILumetraServiceLanguage** item) {
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    return Guarded([&] {
        std::string key = Trimmed(code);
        if (key.empty())
            return E_INVALIDARG;
        // The code is the caller's text, so it goes in as an XPath literal; a bare quote mark
        // would end the string early. The star lets the default language be found by its code as
        // well.
        return findByPath("Languages/*[. = " + XPathLiteral(key) + "]", MSG_LANGUAGE_NOT_FOUND,
                          item);
    });
}

} // namespace lumetra::net

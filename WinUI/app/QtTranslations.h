// Qt's own texts (shortcut names in menus such as "Strg+P", standard buttons
// and dialogs) in the language of the resource module, so that they match
// the program's texts around them.
#pragma once

#include <QTranslator>
#include <memory>
#include <string_view>

namespace orbisend {

class QtTranslations {
public:
    QtTranslations();
    ~QtTranslations();

    // Installs Qt's translation for the three-letter `languageCode` from the
    // system's Qt translation folder, replacing one installed before. False
    // where the system has none for it: Qt then speaks English.
    bool Load(std::string_view languageCode);
    void Unload();
    bool Loaded() const { return translator_ != nullptr; }

private:
    std::unique_ptr<QTranslator> translator_;
};

} // namespace orbisend

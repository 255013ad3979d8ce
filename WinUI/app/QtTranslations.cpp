#include "app/QtTranslations.h"

#include "resources/LocaleLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace orbisend {

QtTranslations::QtTranslations() = default;

QtTranslations::~QtTranslations() {
    Unload();
}

bool QtTranslations::Load(std::string_view languageCode) {
    Unload();
    const std::string name = LocaleLanguage::LocaleName(languageCode);
    if (name.empty())
        return false;
    auto translator = std::make_unique<QTranslator>();
    // "qtbase" covers the widgets; its file names the locale's fallbacks
    // ("de_AT" finds "qtbase_de").
    if (!translator->load(QLocale(QString::fromStdString(name)), QStringLiteral("qtbase"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    translator_ = std::move(translator);
    return true;
}

void QtTranslations::Unload() {
    // At the process's end the application object may be gone already.
    if (translator_ && QCoreApplication::instance())
        QCoreApplication::removeTranslator(translator_.get());
    translator_.reset();
}

} // namespace orbisend

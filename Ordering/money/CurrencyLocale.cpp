#include "CurrencyLocale.h"

#include <optional>

namespace orbisend {

namespace {

struct Entry {
    std::string_view code;
    const char* locale;
};

// The locale the service's own country writes the currency in.
constexpr Entry kTable[] = {
    {"AUD", "en_AU"}, {"CHF", "fr_CH"}, {"CNY", "zh_CN"}, {"DKK", "da_DK"}, {"EUR", "fr_FR"},
    {"KWD", "ar_KW"}, {"GBP", "en_GB"}, {"HKD", "zh_HK"}, {"ILS", "he_IL"}, {"ISK", "is_IS"},
    {"JPY", "ja_JP"}, {"TWD", "zh_TW"}, {"LYD", "ar_LY"}, {"MAD", "ar_MA"}, {"NOK", "nb_NO"},
    {"SEK", "sv_SE"}, {"SGD", "zh_SG"}, {"USD", "en_US"},
};

} // namespace

std::optional<QLocale> TableLocaleForCurrency(std::string_view code) {
    for (const auto& entry : kTable) {
        if (entry.code == code)
            return QLocale(QString::fromLatin1(entry.locale));
    }
    return std::nullopt;
}

QLocale LocaleForCurrency(std::string_view code) {
    return TableLocaleForCurrency(code).value_or(QLocale());
}

} // namespace orbisend

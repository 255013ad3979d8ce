#include "orbisend/ordering/FormatMoney.h"

#include "CurrencyLocale.h"

#include <cstdint>

namespace orbisend {

namespace {

constexpr int kStoredDigits = 4;

// Qt keeps each locale's currency digits to itself; a formatted zero shows
// them.
int CurrencyDigits(const QLocale& locale) {
    const QString zero = locale.toCurrencyString(0.0, QStringLiteral("X"));
    const qsizetype point = zero.indexOf(locale.decimalPoint());
    if (point < 0)
        return 0;
    int digits = 0;
    for (qsizetype i = point + locale.decimalPoint().size(); i < zero.size(); ++i) {
        if (!zero.mid(i).startsWith(locale.zeroDigit()))
            break;
        ++digits;
        i += locale.zeroDigit().size() - 1;
    }
    return digits > kStoredDigits ? kStoredDigits : digits;
}

// Windows wrote ASCII digits whatever the locale; keep doing so.
QString WithAsciiDigits(QString text, const QLocale& locale) {
    const QString zero = locale.zeroDigit();
    if (zero == QStringLiteral("0"))
        return text;
    for (int d = 0; d < 10; ++d) {
        QString native = zero;
        if (native.size() == 1) {
            native[0] = QChar(native[0].unicode() + d);
        } else {
            continue; // digits outside the basic plane: leave as Qt wrote them
        }
        text.replace(native, QString(QChar('0' + d)));
    }
    return text;
}

} // namespace

QString FormatMoney(const MoneyValue& value, const std::string& currency) {
    if (value.state == MoneyValue::State::Empty)
        return {};
    if (value.state == MoneyValue::State::Overflow)
        return QStringLiteral("###");

    const auto tableLocale = TableLocaleForCurrency(currency);
    const QLocale locale = tableLocale.value_or(QLocale());
    const int digits = CurrencyDigits(locale);

    // Rounded in whole numbers: the stored ten-thousandths are exact, a
    // double of them is not.
    const std::int64_t raw = value.amount.int64;
    const bool negative = raw < 0;
    std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(raw) : static_cast<std::uint64_t>(raw);
    std::uint64_t divisor = 1;
    for (int i = digits; i < kStoredDigits; ++i)
        divisor *= 10;
    magnitude = magnitude / divisor + (magnitude % divisor >= (divisor + 1) / 2 ? 1 : 0);
    double scale = 1;
    for (int i = 0; i < digits; ++i)
        scale *= 10;
    const double units = static_cast<double>(magnitude) / scale;

    const QString symbol = currency.empty() ? locale.currencySymbol(QLocale::CurrencySymbol)
                                            : QString::fromStdString(currency);
    // Some home locales write a negative amount in accountants' brackets ("(2,63 CHF)" in
    // fr_CH); a discount must read as the minus it is.
    const QString sign = negative && magnitude != 0 ? locale.negativeSign() : QString();
    return WithAsciiDigits(sign + locale.toCurrencyString(units, symbol, digits), locale);
}

QString FormatMoney(lumetra::Money amount, const std::string& currency) {
    return FormatMoney(MoneyValue::Of(amount), currency);
}

} // namespace orbisend

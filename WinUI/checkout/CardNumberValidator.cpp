#include "checkout/CardNumberValidator.h"

#include <string>

namespace orbisend {

namespace {

// Digits of other scripts are no card number.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-');
}

} // namespace

QValidator::State CardNumberValidator::validate(QString& input, int& position) const {
    int digitsBeforeCursor = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (!IsDigit(input.at(i)) && !IsSeparator(input.at(i)))
            return Invalid;
        if (IsDigit(input.at(i)) && i < position)
            ++digitsBeforeCursor;
    }
    // Regrouped in place: the digits move left over the separators, then
    // right again from the end with a space after every group, so that the
    // text needs no second buffer.
    int digits = 0;
    for (int read = 0; read < input.size(); ++read)
        if (IsDigit(input.at(read)))
            input[digits++] = input.at(read);
    input.truncate(digits);
    const int grouped = digits == 0 ? 0 : digits + (digits - 1) / kGroup;
    input.resize(grouped);
    for (int read = digits - 1, to = grouped - 1; read >= 0; --read) {
        input[to--] = input.at(read);
        if (read > 0 && read % kGroup == 0)
            input[to--] = QLatin1Char(' ');
    }
    // The cursor stays behind the same digit; behind a group's last digit it
    // stays before the space.
    position =
        digitsBeforeCursor + (digitsBeforeCursor > 0 ? (digitsBeforeCursor - 1) / kGroup : 0);
    return digits == 0 ? Intermediate : Acceptable;
}

std::string CardNumberValidator::Digits(const QString& grouped) {
    std::string digits;
    digits.reserve(static_cast<std::size_t>(grouped.size()));
    for (QChar c : grouped)
        if (IsDigit(c))
            digits.push_back(static_cast<char>(c.unicode()));
    return digits;
}

} // namespace orbisend

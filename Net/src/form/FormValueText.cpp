/*
 * Turns a form value into the text to send: FormTextFromVariant picks a branch by the stored type
 * and hands doubles and money to the two formatters above it, which work without any locale.
 */
#include "form/FormValueText.h"

#include "lumetra/net/LumetraFormData.h"

#include <charconv>
#include <cstdint>

namespace lumetra::net {

std::string FormTextFromDouble(double value) {
    char buffer[64];
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 comes out as "0.3", not
    // "0.30000000000000004".
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    if (ec != std::errc())
        return {};
    std::string text(buffer, end);
    // to_chars writes a lower-case exponent, so "1e+20" becomes "1E+20" here.
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string FormTextFromMoney(Money value) {
    bool negative = value.int64 < 0;
    // The magnitude as unsigned, so that the most negative amount has one too.
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value.int64)
                                       : static_cast<std::uint64_t>(value.int64);
    const std::uint64_t scale = Money::kScale;
    std::string text = negative ? "-" : "";
    text += std::to_string(magnitude / scale);
    std::uint64_t fraction = magnitude % scale;
    if (fraction != 0) {
        // Adding the scale keeps leading zeros: for 12.05 the fraction is 500, 10500 gives "0500",
        // and trimming leaves "05".
        std::string digits = std::to_string(fraction + scale).substr(1); // four digits
        // A non-zero fraction has a non-zero digit, so the loop stops before the string is empty.
        while (digits.back() == '0')
            digits.pop_back();
        text += '.';
        text += digits;
    }
    return text;
}

HRESULT FormTextFromVariant(const Variant& value, std::string* text) {
    if (!text)
        return E_INVALIDARG;
    // Cleared first, so an object leaves empty text rather than the previous value.
    text->clear();
    switch (value.type()) {
    case Variant::Type::Empty:
        return S_OK;
    case Variant::Type::Int32:
        *text = std::to_string(*value.get<std::int32_t>());
        return S_OK;
    case Variant::Type::Int64:
        *text = std::to_string(*value.get<std::int64_t>());
        return S_OK;
    case Variant::Type::Double:
        *text = FormTextFromDouble(*value.get<double>());
        return S_OK;
    case Variant::Type::Bool:
        *text = *value.get<bool>() ? "-1" : "0";
        return S_OK;
    case Variant::Type::Text:
        *text = *value.get<std::string>();
        return S_OK;
    case Variant::Type::Money:
        *text = FormTextFromMoney(*value.get<Money>());
        return S_OK;
    case Variant::Type::Object:
        break;
    }
    return DISP_E_TYPEMISMATCH;
}

} // namespace lumetra::net

#include "channel/WholeField.h"

#include "lumetra/Text.h"

#include <charconv>
#include <cmath>

namespace lumetra::net {

namespace {

// from_chars takes a leading '-' but also "inf" and "nan": a digit must
// follow the sign.
bool StartsWithDigit(std::string_view number) {
    if (number.starts_with('-'))
        number.remove_prefix(1);
    return !number.empty() && number.front() >= '0' && number.front() <= '9';
}

} // namespace

std::optional<std::int64_t> WholeInteger(std::string_view text, bool* tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    std::string_view number = TrimmedView(text);
    if (!StartsWithDigit(number))
        return std::nullopt;
    std::int64_t value = 0;
    const char* end = number.data() + number.size();
    auto [stop, error] = std::from_chars(number.data(), end, value);
    if (stop != end)
        return std::nullopt;
    if (error == std::errc::result_out_of_range && tooLarge)
        *tooLarge = true;
    if (error != std::errc())
        return std::nullopt;
    return value;
}

std::optional<double> WholeDecimal(std::string_view text) {
    std::string_view number = TrimmedView(text);
    if (!StartsWithDigit(number))
        return std::nullopt;
    double value = 0;
    const char* end = number.data() + number.size();
    auto [stop, error] = std::from_chars(number.data(), end, value);
    if (stop != end || error != std::errc() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace lumetra::net

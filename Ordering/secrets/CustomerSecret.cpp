#include "orbisend/ordering/CustomerSecret.h"

#include "orbisend/ordering/PasswordProtector.h"

namespace orbisend {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

int DigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

PasswordProtector UsersProtector() {
    return PasswordProtector(PasswordProtector::DefaultKeyFile());
}

} // namespace

std::string SealCustomerPassword(const std::string& password) {
    ProtectedPassword field{};
    if (lumetra::Failed(UsersProtector().Protect(password, &field)))
        return {};
    std::string text;
    text.reserve(field.size() * 2);
    for (std::uint8_t byte : field) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::optional<std::string> OpenCustomerPassword(const std::string& sealed) {
    ProtectedPassword field{};
    if (sealed.size() != field.size() * 2)
        return std::nullopt;
    for (std::size_t i = 0; i < field.size(); ++i) {
        int high = DigitValue(sealed[2 * i]), low = DigitValue(sealed[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        field[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    std::string password;
    if (lumetra::Failed(UsersProtector().Unprotect(field, &password)))
        return std::nullopt;
    return password;
}

} // namespace orbisend

#include "order/CreditCard.h"

#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "lumetra/Text.h"
#include "order/Luhn.h"

namespace lumetra::net {

namespace {
// A number text this long is not a card number, whatever it holds.
constexpr std::size_t kMaxNumberText = 63;
} // namespace

HRESULT CLumetraCreditCard::get_Number(std::string* number) {
    if (!number)
        return E_INVALIDARG;
    return Guarded([&] {
        *number = number_.view();
        return S_OK;
    });
}

HRESULT CLumetraCreditCard::put_Number(const std::string& number) {
    return Guarded([&] {
        if (number.empty() || Utf16Length(number) > kMaxNumberText) {
            SetErrorInfoFromResource(MSG_INVALID_CARD_NUMBER, kCreditCardProgId);
            return E_INVALIDARG;
        }
        if (!PassesLuhn(number)) {
            SetErrorInfoFromResource(MSG_INVALID_CARD_NUMBER, kCreditCardProgId);
            return E_FAIL;
        }
        std::string digits = DigitsOf(number);
        const bool fits =
            digits.size() <= static_cast<std::size_t>(ZORV2_CREDIT_CARD_MAX_NUMBER_LEN);
        if (fits)
            number_.assign(digits);
        WipeString(&digits);
        return fits ? S_OK : E_INVALIDARG;
    });
}

HRESULT CLumetraCreditCard::get_ExpMonth(LONG* month) {
    if (!month)
        return E_INVALIDARG;
    *month = expMonth_;
    return S_OK;
}

HRESULT CLumetraCreditCard::put_ExpMonth(LONG month) {
    if (month < 1 || month > 12)
        return E_INVALIDARG;
    expMonth_ = month;
    return S_OK;
}

HRESULT CLumetraCreditCard::get_ExpYear(LONG* year) {
    if (!year)
        return E_INVALIDARG;
    *year = expYear_;
    return S_OK;
}

// Two digits of the year: 2009 and 3009 are stored as 9. A year of a round
// century (2000, 2100) has no two-digit form and is refused.
HRESULT CLumetraCreditCard::put_ExpYear(LONG year) {
    if (year < 0)
        return E_INVALIDARG;
    // 2031 leaves 31 and passes; 2100 leaves 100 and fails the range check below, while 1 to 99
    // skip this step and are kept.
    if (year >= 1000)
        year %= 1000;
    if (year < 1 || year > 99)
        return E_INVALIDARG;
    expYear_ = year;
    return S_OK;
}

HRESULT CLumetraCreditCard::get_NameOnCard(std::string* name) {
    if (!name)
        return E_INVALIDARG;
    return Guarded([&] {
        *name = nameOnCard_.view();
        return S_OK;
    });
}

HRESULT CLumetraCreditCard::put_NameOnCard(const std::string& name) {
    return Guarded([&] {
        std::string trimmed = Trimmed(name);
        const bool fits =
            Utf16Length(trimmed) <= static_cast<std::size_t>(ZORV2_CREDIT_CARD_MAX_NAME_LEN);
        if (fits)
            nameOnCard_.assign(trimmed);
        WipeString(&trimmed);
        return fits ? S_OK : E_INVALIDARG;
    });
}

HRESULT CreateCreditCardObject(const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    ComPtr<CLumetraCreditCard> card = MakeObject<CLumetraCreditCard>();
    if (!card)
        return E_OUTOFMEMORY;
    // QueryInterface adds the caller's reference and card drops its own on return, so an
    // unsupported iid leaves no object behind.
    return card->QueryInterface(iid, object);
}

} // namespace lumetra::net

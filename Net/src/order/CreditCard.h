// The credit card an order is paid with: number, expiry and holder, checked
// as they are set.
#pragma once

#include "lumetra/Object.h"
#include "lumetra/SecretText.h"
#include "lumetra/net/LumetraOrder.h"

#include <string>

namespace lumetra::net {

class CLumetraCreditCard final : public Object<CLumetraCreditCard, ILumetraCreditCard> {
public:
    HRESULT get_Number(std::string* number) override;
    HRESULT put_Number(const std::string& number) override;
    HRESULT get_ExpMonth(LONG* month) override;
    HRESULT put_ExpMonth(LONG month) override;
    HRESULT get_ExpYear(LONG* year) override;
    HRESULT put_ExpYear(LONG year) override;
    HRESULT get_NameOnCard(std::string* name) override;
    HRESULT put_NameOnCard(const std::string& name) override;

private:
    // Card data stays in secret text; the caller's copies are the caller's.
    SecretText number_;
    LONG expMonth_ = 0;
    LONG expYear_ = 0;
    SecretText nameOnCard_;
};

// The class factory of the module.
HRESULT CreateCreditCardObject(const IID& iid, void** object);

} // namespace lumetra::net

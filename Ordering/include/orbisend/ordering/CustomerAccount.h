// The customer of a new order: an account signed in to, or one the service makes for the
// order. The history keeps the account's name and, for one made here, its sealed password, so
// that a later run can finish or cancel the order without asking.
#pragma once

#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"

#include <map>
#include <string>

namespace orbisend {

// Who orders: the fields of a new customer, or the name and password of an existing account.
struct CustomerInput {
    std::map<std::string, std::string> fields; // title, gender, first, last, address1, address2,
                                               // city, zip, state, country, phone, fax, email
    std::string userName;
    std::string password;
};

struct CustomerAccount {
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer;
    std::string userName;       // as the service knows it: the one it assigned for a new account
    std::string sealedPassword; // see SealCustomerPassword; empty for an account signed in to
};

// Signs in to the account of `input`, or has the service make one from its fields.
CustomerAccount PrepareCustomer(lumetra::net::ILumetraConnection* connection,
                                const CustomerInput& input);

// Asks the service whether it takes the promotion code, before anything is ordered.
// OrderFailure when it does not (a refusal), or cannot say.
void CheckPromotion(lumetra::net::ILumetraConnection* connection, const std::string& code);

} // namespace orbisend

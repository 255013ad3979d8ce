// The customer of a new order: an account signed in to, or one the service makes for the
// order. The history keeps the account's name and, for one made here, its sealed password, so
// that a later run can finish or cancel the order without asking.
#pragma once

#include "OrderInputs.h"
#include "lumetra/ComPtr.h"
#include "lumetra/net/LumetraNet.h"

#include <string>

namespace lumetra::cli {

struct CustomerAccount {
    ComPtr<net::ILumetraCustomer> customer;
    std::string userName;       // as the service knows it: the one it assigned for a new account
    std::string sealedPassword; // see SealCustomerPassword; empty for an account signed in to
};

CustomerAccount PrepareCustomer(net::ILumetraConnection* connection, const CustomerInput& input);

// Asks the service whether it takes the promotion code, before anything is ordered. CliError
// when it does not, or cannot say.
void CheckPromotion(net::ILumetraConnection* connection, const std::string& code);

} // namespace lumetra::cli

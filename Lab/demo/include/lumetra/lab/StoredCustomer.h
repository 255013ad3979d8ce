// A customer account as the demo lab keeps it. The password is kept only as a libsodium
// password hash and is not part of this record.
#pragma once

#include <string>

namespace lumetra::lab {

struct StoredCustomer {
    std::string userName;
    std::string title;
    int gender = 1;
    std::string firstName;
    std::string lastName;
    std::string address1;
    std::string address2;
    std::string city;
    std::string zip;
    std::string state;
    std::string countryCode;
    std::string phone;
    std::string fax;
    std::string email;
    bool rememberMe = true;
    bool noEmail = false;
};

} // namespace lumetra::lab

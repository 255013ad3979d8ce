#include "orbisend/ordering/CustomerAccount.h"

#include "lumetra/Module.h"
#include "orbisend/ordering/CountryChoice.h"
#include "orbisend/ordering/CustomerSecret.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/ParseNumber.h"

#include <utility>

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {

constexpr LONG kUnknownPromotion = 23;

ComPtr<ILumetraCustomer> NewCustomerObject(ILumetraConnection* connection) {
    ComPtr<ILumetraCustomer> customer;
    Check(CreateInstance("Lumetra.Net.Customer", &customer), "cannot create a customer");
    Check(customer->put_Connection(connection), "cannot create a customer");
    return customer;
}

void FillCustomer(ILumetraConnection* connection, ILumetraCustomer* customer,
                  const CustomerInput& input) {
    auto field = [&](const char* key) {
        auto it = input.fields.find(key);
        return it == input.fields.end() ? std::string() : it->second;
    };
    const std::pair<const char*, HRESULT (ILumetraCustomer::*)(const std::string&)> texts[] = {
        {"title", &ILumetraCustomer::put_Title},
        {"first", &ILumetraCustomer::put_FirstName},
        {"last", &ILumetraCustomer::put_LastName},
        {"address1", &ILumetraCustomer::put_Address1},
        {"address2", &ILumetraCustomer::put_Address2},
        {"city", &ILumetraCustomer::put_City},
        {"zip", &ILumetraCustomer::put_ZIP},
        {"state", &ILumetraCustomer::put_State},
        {"phone", &ILumetraCustomer::put_PhoneNumber},
        {"fax", &ILumetraCustomer::put_FaxNumber},
        {"email", &ILumetraCustomer::put_EmailAddress}};
    for (const auto& [key, put] : texts)
        if (Failed((customer->*put)(field(key))))
            throw OrderFailure(std::string("the customer's ") + key + " is too long");
    if (std::string g = field("gender"); !g.empty())
        Check(customer->put_Gender(ParseNumber(g, "gender") != 0),
              "gender must be 0 (female) or 1 (male)");
    if (field("first").empty() || field("last").empty() || field("country").empty())
        throw OrderFailure("a new customer needs at least a first name, a last name and a country "
                           "(--first-name, --last-name, --country or --customer-file)");
    Check(customer->put_Country(FindCountry(connection, field("country")).Get()),
          "cannot set the country");
    if (!input.userName.empty())
        Check(customer->put_UserName(input.userName), "the user name is too long");
    if (!input.password.empty())
        Check(customer->put_Password(input.password), "the password is too long");
}

} // namespace

CustomerAccount PrepareCustomer(ILumetraConnection* connection, const CustomerInput& input) {
    CustomerAccount account;
    if (!input.userName.empty() && !input.password.empty() && input.fields.empty()) {
        Check(connection->FindCustomer(input.userName, input.password,
                                       account.customer.GetAddressOf()),
              "cannot find the customer " + input.userName, connection);
        account.userName = input.userName;
        return account;
    }
    account.customer = NewCustomerObject(connection);
    FillCustomer(connection, account.customer.Get(), input);
    Check(account.customer->Create(), "cannot register the customer", connection);
    // The service names the account it made (and its password when none was given).
    std::string password;
    account.customer->get_UserName(&account.userName);
    account.customer->get_Password(&password);
    if (!account.userName.empty() && !password.empty())
        account.sealedPassword = orbisend::SealCustomerPassword(password);
    return account;
}

void CheckPromotion(ILumetraConnection* connection, const std::string& code) {
    ComPtr<ILumetraCustomer> asking = NewCustomerObject(connection);
    Check(asking->put_PromoCode(code), "the promotion code is too long");
    std::string description;
    HRESULT hr = connection->CheckPromoCode(asking.Get(), &description);
    if (Succeeded(hr))
        return;
    long status = LastServiceStatus(connection);
    if (status == kUnknownPromotion)
        throw OrderFailure("the service does not accept the promotion code " + code +
                               "; nothing was ordered",
                           FailureKind::Refused, hr, status);
    throw OrderFailure("cannot check the promotion code " + code + " (" + FailureReason(hr) +
                           "); nothing was ordered",
                       FailureKindOf(hr, status), hr, status);
}

} // namespace orbisend

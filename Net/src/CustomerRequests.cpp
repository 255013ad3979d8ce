// The customer requests of a connection: find, create, update, and the
// promotion-code check.
#include "Connection.h"
#include "CustomerInternal.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "lumetra/Text.h"

namespace lumetra::net {

namespace {

struct CustomerValues {
    std::string title, userName, password, firstName, lastName, address1, address2, city, zip,
        countryCode, state, phone, fax, email;
    VARIANT_BOOL rememberMe = VARIANT_TRUE, noEmail = VARIANT_FALSE;
    LONG gender = 0;
    ~CustomerValues() { WipeString(&password); }
};

// Reads the customer in the order the service's query lists the values.
HRESULT ReadCustomer(ILumetraCustomer* c, CustomerValues* v) {
    // The first getter to fail ends the reading. The struct then holds just the values read so
    // far, and the caller returns the error without sending anything.
    HRESULT hr;
    if (Failed(hr = c->get_Title(&v->title)))
        return hr;
    if (Failed(hr = c->get_UserName(&v->userName)))
        return hr;
    if (Failed(hr = c->get_Password(&v->password)))
        return hr;
    if (Failed(hr = c->get_FirstName(&v->firstName)))
        return hr;
    if (Failed(hr = c->get_LastName(&v->lastName)))
        return hr;
    if (Failed(hr = c->get_Address1(&v->address1)))
        return hr;
    if (Failed(hr = c->get_Address2(&v->address2)))
        return hr;
    if (Failed(hr = c->get_City(&v->city)))
        return hr;
    if (Failed(hr = c->get_ZIP(&v->zip)))
        return hr;
    // The country comes as an object of its own, while the query needs just its code. The smart
    // pointer releases the object on each way out.
    ComPtr<ILumetraCountry> country;
    if (Failed(hr = c->get_Country(country.GetAddressOf())))
        return hr;
    if (Failed(hr = country->get_Code(&v->countryCode)))
        return hr;
    if (Failed(hr = c->get_State(&v->state)))
        return hr;
    if (Failed(hr = c->get_PhoneNumber(&v->phone)))
        return hr;
    if (Failed(hr = c->get_FaxNumber(&v->fax)))
        return hr;
    if (Failed(hr = c->get_EmailAddress(&v->email)))
        return hr;
    if (Failed(hr = c->get_RememberMe(&v->rememberMe)))
        return hr;
    if (Failed(hr = c->get_NoEmail(&v->noEmail)))
        return hr;
    return c->get_Gender(&v->gender);
}

std::string E(const std::string& value) {
    return EncodeQueryValue(value);
}
// Tests for non-zero rather than for one value, because VARIANT_TRUE is -1, not 1: both give "Y",
// and VARIANT_FALSE (0) gives "N".
const char* YesNo(VARIANT_BOOL b) {
    return b ? "Y" : "N";
}

} // namespace

HRESULT CLumetraConnection::FindCustomer(const std::string& userName, const std::string& password,
                                         ILumetraCustomer** customer) {
    if (!customer)
        return E_INVALIDARG;
    *customer = nullptr;
    return LoggedInRequest("FindCustomer", [&] {
        Request request("FindCustomer", "GetCustomer",
                        "?sid=" + sessionId_ + "&username=" + E(Trimmed(userName)));
        request.secretQuery.append("&userpw=");
        AppendQueryValue(TrimmedView(password), &request.secretQuery);
        request.secretQuery.append("&no-cache=" + MakeNoCacheToken());
        request.retriedWhenUnsent = true;
        request.base = Base::Https;
        XmlDocument answer;
        HRESULT hr = RunRequest(request, &answer);
        if (Failed(hr))
            return hr;

        ComPtr<ILumetraCustomer> found;
        hr = CreateCustomerObject(ILumetraCustomer::kIID,
                                  reinterpret_cast<void**>(found.GetAddressOf()));
        if (Failed(hr))
            return hr;
        hr = found->put_Connection(this);
        if (Failed(hr))
            return hr;
        ComPtr<ILumetraCustomerInternal> internal;
        hr = found.As(&internal);
        if (Failed(hr))
            return hr;
        hr = internal->Load(answer);
        if (Failed(hr))
            return hr;
        *customer = found.Detach();
        return S_OK;
    });
}

HRESULT CLumetraConnection::CreateCustomer(ILumetraCustomer* customer) {
    return InternalUpdateCustomer(customer, true);
}

HRESULT CLumetraConnection::UpdateCustomer(ILumetraCustomer* customer) {
    return InternalUpdateCustomer(customer, false);
}

HRESULT CLumetraConnection::InternalUpdateCustomer(ILumetraCustomer* customer, bool create) {
    return LoggedInRequest("InternalUpdateCustomer", [&] {
        if (!customer)
            return E_INVALIDARG;
        CustomerValues v;
        HRESULT hr = ReadCustomer(customer, &v);
        if (Failed(hr))
            return hr;

        std::string query = "?sid=" + sessionId_;
        SecretText secret;
        // A new customer without an account of their own gets one from the service.
        if (!create || !v.userName.empty() || !v.password.empty()) {
            query += "&username=" + E(v.userName);
            secret.append("&userpw=");
            AppendQueryValue(v.password, &secret);
        }
        std::string rest =
            "&title=" + E(v.title) + Format("&gender=%d", v.gender) + "&first=" + E(v.firstName) +
            "&last=" + E(v.lastName) + "&addr1=" + E(v.address1) + "&addr2=" + E(v.address2) +
            "&city=" + E(v.city) + "&zip=" + E(v.zip) + "&cntry=" + E(v.countryCode) +
            "&state=" + E(v.state) + "&phone=" + E(v.phone) + "&fax=" + E(v.fax) +
            "&email=" + E(v.email) + "&remember=" + YesNo(v.rememberMe) +
            "&noemail=" + YesNo(v.noEmail) + "&no-cache=" + MakeNoCacheToken();
        secret.append(rest);

        Request request("InternalUpdateCustomer", create ? "NewCustomer" : "UpdateCustomer", query);
        request.secretQuery = std::move(secret);
        request.base = Base::Https;
        XmlDocument answer;
        hr = RunRequest(request, &answer);
        if (Failed(hr))
            return hr;
        if (create) {
            std::string userName, password;
            hr = ReadNodeText(answer.asNode(), "/NewCustomer/Username", true, &userName);
            if (Failed(hr))
                return hr;
            customer->put_UserName(userName);
            hr = ReadNodeText(answer.asNode(), "/NewCustomer/Userpw", true, &password);
            if (Failed(hr))
                return hr;
            customer->put_Password(password);
            WipeString(&password);
        }
        return S_OK;
    });
}

HRESULT CLumetraConnection::CheckPromoCode(ILumetraCustomer* customer, std::string* description) {
    if (!description)
        return E_INVALIDARG;
    return LoggedInRequest("CheckPromoCode", [&] {
        if (!customer || !description)
            return E_INVALIDARG;
        description->clear();
        std::string userName, promo;
        HRESULT hr = customer->get_UserName(&userName);
        if (Failed(hr))
            return hr;
        hr = customer->get_PromoCode(&promo);
        if (Failed(hr))
            return hr;
        Request request("CheckPromoCode", "CheckPromoCode",
                        "?sid=" + sessionId_ + "&username=" + E(userName) + "&promo=" + E(promo));
        // A code the service does not know is the user's typing, which the
        // caller answers beside the field.
        request.boxServerStatus = false;
        request.retriedWhenUnsent = true;
        XmlDocument answer;
        hr = RunRequest(request, &answer);
        if (Failed(hr))
            return hr;
        return ReadNodeText(answer.asNode(), "/CheckPromoCode/PromoDescription", true, description);
    });
}

} // namespace lumetra::net

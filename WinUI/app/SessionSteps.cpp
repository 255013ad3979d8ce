#include "app/SessionSteps.h"

#include "resources/ResourceIds.h"
#include "orbisend/ordering/PasswordProtector.h"

#include <lumetra/Module.h>
#include <lumetra/net/LumetraNet.h>
#include <lumetra/net/LumetraOrder.h>

namespace orbisend {

namespace {

using namespace lumetra;
using namespace lumetra::net;

StepFailure Fail(HRESULT hr, int messageId, bool brief = false) {
    StepFailure failure;
    // A call may report success and still hand back no object; the status then becomes E_FAIL, so
    // a failure never carries a success code.
    failure.status = Failed(hr) ? hr : E_FAIL;
    failure.messageId = messageId;
    failure.brief = brief;
    ErrorInfo info;
    if (GetErrorInfo(&info) == S_OK)
        failure.errorInfo = info;
    return failure;
}

// Null covers a missing connection, unreadable services and an unknown id alike.
ComPtr<ILumetraService> FindService(ILumetraConnection* connection, std::int32_t id) {
    ComPtr<ILumetraServicesCollection> services;
    ComPtr<ILumetraService> service;
    if (connection && Succeeded(connection->get_Services(services.GetAddressOf())) && services)
        services->Find(id, service.GetAddressOf());
    return service;
}

// The first product flagged as default wins, else the first readable one: ids 4, 7, 9 with 7
// flagged give 7, and without a flag 4. Empty when no product can be read. The connection must not
// be null.
std::optional<std::int32_t> ChooseDefaultProduct(ILumetraConnection* connection) {
    ComPtr<ILumetraProductsCollection> products;
    if (Failed(connection->get_Products(products.GetAddressOf())) || !products)
        return std::nullopt;
    LONG count = 0;
    products->get_Count(&count);
    std::optional<std::int32_t> chosen;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<ILumetraProduct> product;
        if (Failed(products->get_Item(i, product.GetAddressOf())) || !product)
            continue;
        LONG id = 0;
        product->get_ID(&id);
        VARIANT_BOOL isDefault = VARIANT_FALSE;
        product->get_IsDefault(&isDefault);
        if (isDefault != VARIANT_FALSE)
            return id;
        if (!chosen)
            chosen = id;
    }
    return chosen;
}

bool Offers(ILumetraConnection* connection, std::int32_t productId) {
    ComPtr<ILumetraProductsCollection> products;
    ComPtr<ILumetraProduct> product;
    return Succeeded(connection->get_Products(products.GetAddressOf())) && products &&
           Succeeded(products->Find(productId, product.GetAddressOf())) && product;
}

} // namespace

OpenResult OpenSession(const SessionInputs& inputs) {
    OpenResult result;
    HRESULT hr = CreateInstance(kConnectionProgId, &result.connection);
    if (Failed(hr) || !result.connection) {
        result.failure = Fail(hr, ids::kStrNoConnectionObject);
        return result;
    }
    hr = result.connection->Open(inputs.rootServer, inputs.oemId, VARIANT_FALSE, inputs.userAgent);
    if (Failed(hr)) {
        // Fail reads the error information while the connection still exists. Dropping the
        // connection afterwards leaves the caller either a failure or an open connection, not
        // both.
        result.failure = Fail(hr, ids::kStrCannotOpen, true);
        result.connection = nullptr;
        return result;
    }
    // The collection is fetched only as a check, since LoginSession cannot log in without a
    // service from it.
    ComPtr<ILumetraServicesCollection> services;
    hr = result.connection->get_Services(services.GetAddressOf());
    if (Failed(hr) || !services) {
        result.failure = Fail(hr, ids::kStrNoServices);
        result.connection = nullptr;
    }
    return result;
}

void EndSession(ILumetraConnection* connection) {
    VARIANT_BOOL loggedIn = VARIANT_FALSE;
    if (connection && Succeeded(connection->get_IsLoggedIn(&loggedIn)) && loggedIn != VARIANT_FALSE)
        connection->Logout();
}

bool HasService(ILumetraConnection* connection, std::int32_t serviceId) {
    return serviceId != 0 && FindService(connection, serviceId);
}

std::string ServiceName(ILumetraConnection* connection, std::int32_t serviceId) {
    std::string name;
    if (serviceId == 0)
        return name;
    if (ComPtr<ILumetraService> service = FindService(connection, serviceId))
        service->get_Name(&name);
    return name;
}

// Service and language are settled first because Login takes both; order and customer follow
// because they work on the logged-in connection. A failure after Login returns with the connection
// still logged in.
LoginResult LoginSession(ILumetraConnection* connection, const SessionInputs& inputs,
                         std::int32_t storedDefaultProduct) {
    LoginResult result;
    ComPtr<ILumetraService> service = FindService(connection, inputs.settings.userServiceID);
    if (!service) {
        result.failure = Fail(E_FAIL, ids::kStrServiceGone);
        return result;
    }
    // Tries the stored language code, then the service's default, then its first language. When
    // none is found, Login gets a null language.
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    ComPtr<ILumetraServiceLanguage> language;
    if (Succeeded(service->get_Languages(languages.GetAddressOf())) && languages) {
        if (inputs.settings.userLanguageCode.empty() ||
            Failed(languages->Find(inputs.settings.userLanguageCode, language.GetAddressOf())) ||
            !language) {
            language = nullptr;
            if (Failed(languages->get_Default(language.GetAddressOf())) || !language) {
                language = nullptr;
                languages->get_First(language.GetAddressOf());
            }
        }
    }
    HRESULT hr = connection->Login(inputs.accountName, inputs.accountPassword, service.Get(),
                                   inputs.softwareId, inputs.clientVersion, language.Get());
    if (Failed(hr)) {
        result.failure = Fail(hr, ids::kStrLoginFailed, true);
        return result;
    }
    connection->get_Currency(&result.currency);
    std::string upgrade;
    connection->get_ClientUpgradeURL(&upgrade);
    // An upgrade address takes the place of the what's-new page, and only then is the force flag
    // asked for. Otherwise the what's-new address counts, or defaultWebPage when that is empty.
    if (!upgrade.empty()) {
        result.webPage = upgrade;
        result.upgradeAnnounced = true;
        VARIANT_BOOL force = VARIANT_FALSE;
        connection->get_ForceUpdate(&force);
        result.upgradeForced = force != VARIANT_FALSE;
    } else {
        connection->get_WhatsNewURL(&result.webPage);
        if (result.webPage.empty())
            result.webPage = inputs.defaultWebPage;
    }

    hr = CreateInstance(kOrderProgId, &result.order);
    // Assigning hr inside the condition lets Fail report put_Connection's status; the call runs
    // only when the order exists.
    if (Failed(hr) || !result.order || Failed(hr = result.order->put_Connection(connection))) {
        result.failure = Fail(hr, ids::kStrNoOrder);
        result.order = nullptr;
        return result;
    }
    ComPtr<ILumetraCustomer> customer;
    if (!inputs.settings.userName.empty()) {
        std::string password;
        PasswordProtector(inputs.passwordKeyFile)
            .Unprotect(inputs.settings.userPassword, &password);
        hr = connection->FindCustomer(inputs.settings.userName, password, customer.GetAddressOf());
        std::fill(password.begin(), password.end(), '\0');
        // An account the service no longer knows: the checkout makes a new one.
        if (Failed(hr) || !customer)
            customer = nullptr;
    }
    // A found customer is used as it is, while a new one must first get the connection. hr is
    // overwritten here, so a failed lookup does not count as a failure below.
    if (!customer) {
        hr = CreateInstance(kCustomerProgId, &customer);
        if (Succeeded(hr) && customer)
            hr = customer->put_Connection(connection);
    }
    if (Failed(hr) || !customer || Failed(hr = result.order->put_Customer(customer.Get()))) {
        result.failure = Fail(hr, ids::kStrNoCustomer);
        return result;
    }
    // A stored product this service does not offer would leave new pictures
    // without a product: the service's default takes its place.
    if (storedDefaultProduct == 0 || !Offers(connection, storedDefaultProduct))
        result.defaultProduct = ChooseDefaultProduct(connection);
    return result;
}

} // namespace orbisend

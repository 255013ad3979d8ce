#include "orbisend/ordering/ServiceSession.h"

#include "lumetra/Module.h"
#include "orbisend/ordering/OrderFailure.h"

namespace orbisend {

using namespace lumetra;
using namespace lumetra::net;

namespace {
constexpr LONG kSoftwareId = 1;
constexpr const char* kClientVersion = "1.0.400";
} // namespace

ServiceSession::ServiceSession(ConnectionOptions options) : options_(std::move(options)) {
}

ServiceSession::~ServiceSession() {
    if (loggedIn_)
        connection_->Logout();
}

void ServiceSession::open() {
    Check(CreateInstance("Lumetra.Net.Connection", &connection_), "cannot create the connection");
    Check(connection_->Open(options_.root, options_.oemId, ToVariantBool(options_.testServer),
                            options_.userAgentSuffix),
          "cannot reach the root server " + options_.root, connection_.Get());
}

void ServiceSession::login() {
    ComPtr<ILumetraServicesCollection> services;
    Check(connection_->get_Services(services.GetAddressOf()), "no services");
    if (options_.serviceId) {
        Check(services->Find(*options_.serviceId, service_.GetAddressOf()),
              "unknown service " + std::to_string(*options_.serviceId));
    } else {
        Check(services->get_First(service_.GetAddressOf()), "no services");
        if (!service_)
            throw OrderFailure("the root server offers no print service");
    }
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    Check(service_->get_Languages(languages.GetAddressOf()), "no languages");
    ComPtr<ILumetraServiceLanguage> language;
    if (!options_.language.empty()) {
        Check(languages->Find(options_.language, language.GetAddressOf()),
              "unknown language " + options_.language);
    } else {
        Check(languages->get_Default(language.GetAddressOf()), "no default language");
    }
    connection_->put_KeepAliveIntervalMinutes(8);
    HRESULT hr = connection_->Login(options_.account, options_.password, service_.Get(),
                                    kSoftwareId, kClientVersion, language.Get());
    VARIANT_BOOL loggedIn = VARIANT_FALSE;
    connection_->get_IsLoggedIn(&loggedIn);
    loggedIn_ = loggedIn != VARIANT_FALSE;
    Check(hr, "login failed", connection_.Get());
    Check(connection_->get_Currency(&currency_), "no currency");
}

} // namespace orbisend

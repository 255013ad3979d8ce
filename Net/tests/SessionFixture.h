// A connection opened and, on request, logged in against the test service.
#pragma once

#include "Connection.h"
#include "TestService.h"
#include "lumetra/ErrorInfo.h"

#include <gtest/gtest.h>

namespace testsvc {

// Logs `connection` in to the test service's service 12 in French.
inline lumetra::HRESULT LoginToTestService(lumetra::net::CLumetraConnection* connection,
                                           const std::string& account,
                                           const std::string& password) {
    using namespace lumetra;
    using namespace lumetra::net;
    ComPtr<ILumetraServicesCollection> services;
    connection->get_Services(services.GetAddressOf());
    ComPtr<ILumetraService> service;
    services->Find(12, service.GetAddressOf());
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    service->get_Languages(languages.GetAddressOf());
    ComPtr<ILumetraServiceLanguage> language;
    languages->Find("FRA", language.GetAddressOf());
    return connection->Login(account, password, service.Get(), 77, " 2.1 beta ", language.Get());
}

class SessionTest : public ::testing::Test {
public:
    // Reading leaves the error in place, so a test may call this twice and compare the same text.
    static std::string errorText() {
        lumetra::ErrorInfo info;
        return lumetra::GetErrorInfo(&info) == lumetra::S_OK ? info.description : "<none>";
    }

protected:
    void SetUp() override {
        lumetra::ClearErrorInfo();
        connection_ = lumetra::MakeObject<lumetra::net::CLumetraConnection>();
        ASSERT_EQ(connection_->Open(service_.root(), 5, lumetra::VARIANT_FALSE, "Test"),
                  lumetra::S_OK);
    }

    lumetra::HRESULT login(const std::string& account = "  shop user ",
                           const std::string& password = "p&ss w=rd") {
        return LoginToTestService(connection_.Get(), account, password);
    }

    lumetra::LONG lastStatus() {
        // Shows up as -1 if the getter writes nothing, which differs from the 0 of success.
        lumetra::LONG s = -1;
        connection_->get_LastZORVStatus(&s);
        return s;
    }

    // Declared before connection_ and so destroyed after it: the server is still there while the
    // connection is released.
    TestService service_;
    lumetra::ComPtr<lumetra::net::CLumetraConnection> connection_;
};

} // namespace testsvc

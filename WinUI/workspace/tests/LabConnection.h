// A connection logged in to the demo lab with its demo account, as a
// session has one: the source of real products for tests and benchmarks.
#pragma once

#include <lumetra/ComPtr.h>
#include <lumetra/Module.h>
#include <lumetra/Platform.h>
#include <lumetra/lab/DemoLab.h>
#include <lumetra/net/LumetraNet.h>

namespace orbisend::test {

// None when the lab cannot be reached or refuses the login.
inline lumetra::ComPtr<lumetra::net::ILumetraConnection>
LoggedInConnection(const lumetra::lab::DemoLab& lab) {
    using namespace lumetra::net;
    using lumetra::ComPtr;
    lumetra::SetExtraCaFile(lab.caFile());
    ComPtr<ILumetraConnection> connection;
    if (lumetra::Failed(lumetra::CreateInstance("Lumetra.Net.Connection", &connection)) ||
        lumetra::Failed(connection->Open(lab.rootUrl(), 0, lumetra::VARIANT_FALSE, "")))
        return nullptr;
    ComPtr<ILumetraServicesCollection> services;
    ComPtr<ILumetraService> service;
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    ComPtr<ILumetraServiceLanguage> language;
    if (lumetra::Failed(connection->get_Services(services.GetAddressOf())) ||
        lumetra::Failed(services->get_First(service.GetAddressOf())) || !service ||
        lumetra::Failed(service->get_Languages(languages.GetAddressOf())) ||
        lumetra::Failed(languages->get_Default(language.GetAddressOf())) ||
        lumetra::Failed(
            connection->Login("demo", "demo", service.Get(), 1, "test", language.Get())))
        return nullptr;
    return connection;
}

} // namespace orbisend::test

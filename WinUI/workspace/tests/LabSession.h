// A session with the demo lab for tests of the items: a connection created
// by its ProgID, opened on the lab's address and logged in to its first
// service as the demo customer.
#pragma once

#include <lumetra/ComPtr.h>
#include <lumetra/Module.h>
#include <lumetra/net/LumetraNet.h>
#include <string>

namespace orbisend::test {

inline lumetra::HRESULT
OpenLabSession(const std::string& rootUrl,
               lumetra::ComPtr<lumetra::net::ILumetraConnection>* connection) {
    using namespace lumetra::net;
    using lumetra::ComPtr;
    lumetra::HRESULT hr = lumetra::CreateInstance("Lumetra.Net.Connection", connection);
    if (lumetra::Failed(hr))
        return hr;
    ILumetraConnection* c = connection->Get();
    hr = c->Open(rootUrl, 0, lumetra::VARIANT_FALSE, "");
    if (lumetra::Failed(hr))
        return hr;
    ComPtr<ILumetraServicesCollection> services;
    c->get_Services(services.GetAddressOf());
    ComPtr<ILumetraService> service;
    if (!services || lumetra::Failed(services->get_First(service.GetAddressOf())) || !service)
        return lumetra::E_FAIL;
    ComPtr<ILumetraServiceLanguagesCollection> languages;
    service->get_Languages(languages.GetAddressOf());
    ComPtr<ILumetraServiceLanguage> language;
    if (languages)
        languages->get_Default(language.GetAddressOf());
    return c->Login("demo", "demo", service.Get(), 1, "test", language.Get());
}

} // namespace orbisend::test

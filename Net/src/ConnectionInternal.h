// What the other classes of the module ask of a connection. Never leaves
// the module.
#pragma once

#include <string>

#include "lumetra/net/LumetraNet.h"

namespace lumetra::net {

class ILumetraConnectionInternal : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("5E0C7C51-9D7B-4E43-9E0B-6C1F3A1B2D01");

    virtual HRESULT ResolveCountryName(const std::string& code, const std::string& language,
                                       std::string* name) = 0;
    virtual HRESULT FindCountry(const std::string& code, ILumetraCountry** country) = 0;
};

} // namespace lumetra::net

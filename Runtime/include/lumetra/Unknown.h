// The base of every interface: identity, reference counting, interface lookup.
//
// An interface is an abstract class deriving from IUnknown (or from another
// interface, naming it as `Base`) that declares its identifier as
//     static constexpr IID kIID = MakeGuid("...");
#pragma once

#include "Guid.h"
#include "Status.h"

namespace lumetra {

class IUnknown {
public:
    static constexpr IID kIID = MakeGuid("00000000-0000-0000-C000-000000000046");

    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

template <class I> constexpr const IID& IidOf() {
    return I::kIID;
}

} // namespace lumetra

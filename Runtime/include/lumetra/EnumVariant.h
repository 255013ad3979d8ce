// The standard enumerator over a collection: elements come out as variants.
#pragma once

#include "Unknown.h"
#include "Variant.h"

namespace lumetra {

class IEnumVARIANT : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("00020404-0000-0000-C000-000000000046");
    using Base = IUnknown;

    // Fetches up to `count` elements into `items`; S_FALSE when fewer came.
    virtual HRESULT Next(ULONG count, Variant* items, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumVARIANT** copy) = 0;
};

} // namespace lumetra

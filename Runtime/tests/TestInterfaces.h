/*
 * Declares the interface and class id that the test module implements and registers, so both sides
 * agree on the same ids.
 */
#pragma once

#include "lumetra/Unknown.h"

namespace testmod {

class IGreeter : public lumetra::IUnknown {
public:
    static constexpr lumetra::IID kIID = lumetra::MakeGuid("11111111-2222-3333-4444-555555555555");
    virtual lumetra::HRESULT Greet(int* value) = 0;
};

inline constexpr lumetra::CLSID CLSID_Greeter =
    lumetra::MakeGuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");

} // namespace testmod

/*
 * Supplies a module with a single class for tests: the table ties a class id and its names to a
 * creating function, and the closing macro takes that table.
 */
#include "TestInterfaces.h"
#include "lumetra/Module.h"
#include "lumetra/Object.h"

namespace {

class CGreeter final : public lumetra::Object<CGreeter, testmod::IGreeter> {
public:
    lumetra::HRESULT Greet(int* value) override {
        if (!value)
            return lumetra::E_INVALIDARG;
        *value = 42;
        return lumetra::S_OK;
    }
};

lumetra::HRESULT CreateGreeter(const lumetra::IID& iid, void** object) {
    auto greeter = lumetra::MakeObject<CGreeter>();
    if (!greeter)
        return lumetra::E_OUTOFMEMORY;
    // An interface the object does not support makes this fail, and the caller gets that result
    // unchanged.
    return greeter->QueryInterface(iid, object);
}

const lumetra::ClassEntry kClasses[] = {
    {testmod::CLSID_Greeter, "Lumetra.Test.Greeter.1", "Lumetra.Test.Greeter", "Greeter Class",
     &CreateGreeter},
};

} // namespace

LUMETRA_MODULE_CLASSES(kClasses)

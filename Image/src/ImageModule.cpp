// The module's class table: the runtime finds the image class here.
#include "CLumetraImage.h"
#include "lumetra/Module.h"

namespace {

// The out pointer is cleared before the object is made, so a failed allocation leaves the caller
// with null.
lumetra::HRESULT CreateImage(const lumetra::IID& iid, void** object) {
    if (!object)
        return lumetra::E_INVALIDARG;
    *object = nullptr;
    auto image = lumetra::MakeObject<lumetra::image::CLumetraImage>();
    if (!image)
        return lumetra::E_OUTOFMEMORY;
    return image->QueryInterface(iid, object);
}

// Each entry ties a class id and its two program ids to the function that creates the object.
const lumetra::ClassEntry kClasses[] = {
    {lumetra::image::CLSID_LumetraImage, lumetra::image::kImageProgId,
     lumetra::image::kImageVersionIndependentProgId, "Lumetra Image Class", &CreateImage},
};

} // namespace

LUMETRA_MODULE_CLASSES(kClasses)

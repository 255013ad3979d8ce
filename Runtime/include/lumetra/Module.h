// Component modules and class creation by CLSID or ProgID.
//
// A module is a shared library that exports
//     extern "C" const lumetra::ClassEntry* LumetraModuleClasses(std::size_t* count);
// listing the classes it offers. The runtime finds modules named
// "libLumetra*.so" in its own folder and in the folders of the environment
// variable LUMETRA_MODULE_PATH (colon-separated), loads them with dlopen on
// the first lookup that needs them, and keeps them loaded for the life of the
// process.
#pragma once

#include "ComPtr.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace lumetra {

using ClassFactoryFn = HRESULT (*)(const IID& iid, void** object);

struct ClassEntry {
    CLSID clsid;
    const char* progId;                   // versioned, "Lumetra.Net.Connection.1"
    const char* versionIndependentProgId; // "Lumetra.Net.Connection"
    const char* description;              // "Lumetra Connection Class"
    ClassFactoryFn create;
};

inline constexpr const char* kModuleEntryPoint = "LumetraModuleClasses";
using ModuleEntryFn = const ClassEntry* (*)(std::size_t* count);

// Loads one module by path and registers its classes.
HRESULT RegisterModule(const std::string& path);

// Registers classes that live in an already loaded image (a program or a test).
void RegisterClasses(const ClassEntry* entries, std::size_t count);

// Maps a versioned or version-independent ProgID to its class id.
HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid);

// The versioned ProgID of a registered class, or empty text.
std::string ProgIDFromCLSID(const CLSID& clsid);

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** object);
HRESULT CreateInstance(std::string_view progId, const IID& iid, void** object);

template <class I> HRESULT CreateInstance(const CLSID& clsid, ComPtr<I>* out) {
    if (!out)
        return E_INVALIDARG;
    return CreateInstance(clsid, I::kIID, reinterpret_cast<void**>(out->GetAddressOf()));
}
template <class I> HRESULT CreateInstance(std::string_view progId, ComPtr<I>* out) {
    if (!out)
        return E_INVALIDARG;
    return CreateInstance(progId, I::kIID, reinterpret_cast<void**>(out->GetAddressOf()));
}

} // namespace lumetra

// Declares a module's class table; place once in each module.
#define LUMETRA_MODULE_CLASSES(table)                                                              \
    extern "C" __attribute__((visibility("default"))) const ::lumetra::ClassEntry*                 \
    LumetraModuleClasses(std::size_t* count) {                                                     \
        *count = sizeof(table) / sizeof((table)[0]);                                               \
        return table;                                                                              \
    }

/*
 * Keeps the process-wide table of creatable classes and turns class ids or ProgIDs into objects.
 * Classes arrive directly through RegisterClasses or from shared libraries, whose entry point
 * returns an array of them. A lookup that misses triggers a single scan of the module folders and
 * then searches again. One mutex guards the whole table, and helpers ending in Locked expect the
 * caller to hold it.
 */
#include "lumetra/Module.h"

#include "lumetra/Text.h"

#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <mutex>
#include <set>
#include <vector>

namespace lumetra {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<ClassEntry> classes;
    std::set<std::string> loadedPaths;
    bool scanned = false;
};

Registry& registry() {
    static Registry* r = new Registry; // never destroyed: modules stay loaded
    return *r;
}

// Asks the loader which file holds RegisterModule and returns its folder, or an empty string on
// failure, which ScanFolderLocked cannot open and so ignores.
std::string RuntimeFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RegisterModule), &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Returns S_FALSE when this exact path was loaded before. The library's initialisers and entry
// point run while the mutex is held, and it is not recursive, so they must not call
// RegisterClasses or look up classes.
HRESULT LoadModuleLocked(Registry& r, const std::string& path) {
    if (r.loadedPaths.count(path))
        return S_FALSE;
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return REGDB_E_CLASSNOTREG;
    auto entry = reinterpret_cast<ModuleEntryFn>(dlsym(handle, kModuleEntryPoint));
    if (!entry) {
        dlclose(handle);
        return REGDB_E_CLASSNOTREG;
    }
    std::size_t count = 0;
    const ClassEntry* entries = entry(&count);
    // The handle stays open from here on, because the entries' create functions live in the
    // library.
    r.classes.insert(r.classes.end(), entries, entries + count);
    r.loadedPaths.insert(path);
    return S_OK;
}

void ScanFolderLocked(Registry& r, const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    // Names are copied out first, since readdir may reuse its entry, and the folder is closed
    // before any module code runs.
    std::vector<std::string> names;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name.starts_with("libLumetra") && name.ends_with(".so") &&
            name != "libLumetraRuntime.so")
            names.emplace_back(name);
    }
    closedir(dir);
    // Results are ignored, so one library that fails to load does not stop the others.
    for (const std::string& name : names)
        LoadModuleLocked(r, folder + "/" + name);
}

void ScanOnceLocked(Registry& r) {
    if (r.scanned)
        return;
    // Set before the work, so the scan is not repeated even if no folder could be read.
    r.scanned = true;
    if (const char* extra = std::getenv("LUMETRA_MODULE_PATH")) {
        std::string_view rest = extra;
        // Empty parts are skipped: "a::b" scans a and then b. These folders come before the
        // runtime's own, and FindLocked returns the first match, so their classes win over
        // duplicates there.
        while (!rest.empty()) {
            auto colon = rest.find(':');
            std::string folder(rest.substr(0, colon));
            if (!folder.empty())
                ScanFolderLocked(r, folder);
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    ScanFolderLocked(r, RuntimeFolder());
}

const ClassEntry* FindLocked(Registry& r, const CLSID& clsid) {
    for (const ClassEntry& c : r.classes)
        if (c.clsid == clsid)
            return &c;
    return nullptr;
}

const ClassEntry* FindLocked(Registry& r, std::string_view progId) {
    for (const ClassEntry& c : r.classes) {
        if ((c.progId && EqualsIgnoreCaseAscii(progId, c.progId)) ||
            (c.versionIndependentProgId &&
             EqualsIgnoreCaseAscii(progId, c.versionIndependentProgId)))
            return &c;
    }
    return nullptr;
}

// Looks among the registered classes first and scans the module folders
// only when the class is not known yet.
template <class Key> const ClassEntry* Lookup(const Key& key) {
    Registry& r = registry();
    // Held across both searches and the scan, so a second thread waits for the scan's results.
    std::lock_guard lock(r.mutex);
    if (const ClassEntry* c = FindLocked(r, key))
        return c;
    ScanOnceLocked(r);
    return FindLocked(r, key);
}

} // namespace

HRESULT RegisterModule(const std::string& path) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return LoadModuleLocked(r, path);
}

void RegisterClasses(const ClassEntry* entries, std::size_t count) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.classes.insert(r.classes.end(), entries, entries + count);
}

HRESULT CLSIDFromProgID(std::string_view progId, CLSID* clsid) {
    if (!clsid)
        return E_INVALIDARG;
    const ClassEntry* c = Lookup(progId);
    if (!c)
        return CO_E_CLASSSTRING;
    *clsid = c->clsid;
    return S_OK;
}

std::string ProgIDFromCLSID(const CLSID& clsid) {
    const ClassEntry* c = Lookup(clsid);
    return c && c->progId ? c->progId : "";
}

HRESULT CreateInstance(const CLSID& clsid, const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    const ClassEntry* c = Lookup(clsid);
    if (!c || !c->create)
        return REGDB_E_CLASSNOTREG;
    // Lookup has released the mutex by now, so a constructor may itself create other registered
    // classes.
    return c->create(iid, object);
}

HRESULT CreateInstance(std::string_view progId, const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    CLSID clsid;
    HRESULT hr = CLSIDFromProgID(progId, &clsid);
    if (Failed(hr))
        return hr;
    return CreateInstance(clsid, iid, object);
}

} // namespace lumetra

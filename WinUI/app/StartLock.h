// The cross-process start lock: an advisory lock on a file in the user's
// runtime folder, held for the life of the process. A second process waits
// for it before doing anything visible; the kernel releases it when the
// holder ends, however it ends.
#pragma once

#include "lumetra/UniqueFd.h"

#include <filesystem>
#include <lumetra/Status.h>

namespace orbisend {

using lumetra::UniqueFd;

using lumetra::HRESULT;

class StartLock {
public:
    static constexpr const char* kFileName = "Lumetra.WinUI.100.lock";

    // $XDG_RUNTIME_DIR, else a private folder of this user under /tmp.
    static std::filesystem::path DefaultFolder();

    // Waits until the lock is free.
    HRESULT Acquire(const std::filesystem::path& folder);
    // S_FALSE when another process holds it.
    HRESULT TryAcquire(const std::filesystem::path& folder);
    void Release() { fd_.Reset(); }
    bool Held() const { return fd_.Valid(); }

private:
    HRESULT Take(const std::filesystem::path& folder, bool wait);

    UniqueFd fd_;
};

} // namespace orbisend

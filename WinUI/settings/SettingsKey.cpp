#include "settings/SettingsKey.h"

#include "orbisend/ordering/PrivateFolder.h"
#include "lumetra/UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orbisend {

using lumetra::UniqueFd;

namespace {

constexpr const char* kValuesFile = "values";
// Lies beside "values", because rename replaces a file in one step only within the same file
// system.
constexpr const char* kTemporaryFile = "values.new";
// A separate file carries the lock: each flush renames a new "values" into place, so a lock on the
// old one would no longer keep other writers out.
constexpr const char* kLockFile = "values.lock";

// One hook for the whole process, built on first use; while it is empty, WriteLocked skips it.
std::function<void()>& BeforeRenameHook() {
    static std::function<void()> hook;
    return hook;
}

// Sets *missing only when the file does not exist, so ReadSnapshot can tell a new key from one it
// failed to read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* content, bool* missing) {
    *missing = false;
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link; that
    // counts as a failure, not as a missing file.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd.Valid()) {
        *missing = errno == ENOENT;
        return false;
    }
    content->clear();
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content->append(buffer, static_cast<std::size_t>(n));
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take less than it was given: if 4096 of 10000 bytes go out, the view shrinks
        // to the remaining 5904 and the loop goes on.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A null `value` means delete; erasing a name that is not there does nothing.
void Apply(SettingsValues& values, const std::string& name, const SettingsValue* value) {
    if (value) {
        values.insert_or_assign(name, *value);
    } else {
        values.erase(name);
    }
}

} // namespace

void SettingsKey::SetBeforeRenameHookForTesting(std::function<void()> hook) {
    BeforeRenameHook() = std::move(hook);
}

HRESULT SettingsKey::Open(const std::filesystem::path& folder, std::unique_ptr<SettingsKey>* key) {
    if (!key)
        return lumetra::E_INVALIDARG;
    // Made before the folder is checked, so the caller has an empty key to query even with
    // S_FALSE.
    key->reset(new SettingsKey(folder));
    std::error_code ec;
    (*key)->exists_ = std::filesystem::is_directory(folder, ec);
    if (!(*key)->exists_)
        return lumetra::S_FALSE;
    return (*key)->ReadSnapshot();
}

HRESULT SettingsKey::Create(const std::filesystem::path& folder,
                            std::unique_ptr<SettingsKey>* key) {
    if (!key)
        return lumetra::E_INVALIDARG;
    key->reset();
    if (!CreatePrivateFolders(folder))
        return lumetra::E_FAIL;
    // Going through Open means a folder that was already there keeps its values and they are
    // loaded.
    return Open(folder, key);
}

HRESULT SettingsKey::ReadSnapshot() {
    std::string content;
    bool missing = false;
    if (!ReadWholeFile(folder_ / kValuesFile, &content, &missing)) {
        values_.clear();
        // No file yet is simply an empty key. Any other failure must be an error, or Flush would
        // replace a file it could not read with the queued changes alone.
        return missing ? lumetra::S_OK : lumetra::E_FAIL;
    }
    values_ = SettingsFile::Parse(content);
    return lumetra::S_OK;
}

HRESULT SettingsKey::QueryValue(std::string_view name, SettingsValue* value) const {
    if (!value)
        return lumetra::E_INVALIDARG;
    auto it = values_.find(name);
    if (it == values_.end())
        return lumetra::S_FALSE;
    *value = it->second;
    return lumetra::S_OK;
}

HRESULT SettingsKey::SetValue(std::string_view name, SettingsValue value) {
    if (!SettingsFile::IsValidName(name))
        return lumetra::E_INVALIDARG;
    // Apply has to copy the value before the next line moves it into the queue.
    Apply(values_, std::string(name), &value);
    pending_.push_back({Change::Set, std::string(name), std::move(value)});
    return lumetra::S_OK;
}

HRESULT SettingsKey::DeleteValue(std::string_view name) {
    auto it = values_.find(name);
    HRESULT hr = it == values_.end() ? lumetra::S_FALSE : lumetra::S_OK;
    if (it != values_.end())
        values_.erase(it);
    // Queued even when the snapshot lacks the name, since another process may have added it by the
    // time Flush rereads the file.
    pending_.push_back({Change::Delete, std::string(name), {}});
    return hr;
}

HRESULT SettingsKey::DeleteAllValues() {
    values_.clear();
    // Earlier changes cannot outlast a clear, so they are dropped. The clear itself stays queued,
    // to remove values that other processes wrote after the snapshot too.
    pending_.clear();
    pending_.push_back({Change::Clear, {}, {}});
    return lumetra::S_OK;
}

HRESULT SettingsKey::Flush() {
    if (!exists_)
        return lumetra::E_FAIL;
    if (pending_.empty())
        return lumetra::S_OK;

    // The flock lasts while this descriptor is open, so `lock` has to live until WriteLocked has
    // returned.
    UniqueFd lock(
        ::open((folder_ / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.Valid())
        return lumetra::E_FAIL;
    while (::flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return lumetra::E_FAIL;
    }

    // Another process may have written since our snapshot: start from the
    // file as it is now and replay our changes on top.
    HRESULT hr = ReadSnapshot();
    if (lumetra::Failed(hr))
        return hr;
    // Replayed in the order of the calls. If the file now holds A=1 and B=2, and the queue is
    // "delete A, set C=3", the result is B=2 and C=3.
    for (const auto& change : pending_) {
        switch (change.kind) {
        case Change::Set:
            Apply(values_, change.name, &change.value);
            break;
        case Change::Delete:
            Apply(values_, change.name, nullptr);
            break;
        case Change::Clear:
            values_.clear();
            break;
        }
    }
    hr = WriteLocked(values_);
    // After a failed write the changes stay queued, so a later Flush can try them again.
    if (lumetra::Succeeded(hr))
        pending_.clear();
    return hr;
}

HRESULT SettingsKey::WriteLocked(const SettingsValues& values) const {
    auto temporary = folder_ / kTemporaryFile;
    {
        // O_TRUNC discards what an interrupted flush may have left in the temporary file.
        UniqueFd fd(
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.Valid())
            return lumetra::E_FAIL;
        // The data must be synced before the rename, or a crash could leave the new name on a file
        // whose content never reached the disk.
        if (!WriteAll(fd.Get(), SettingsFile::Serialize(values)) || ::fsync(fd.Get()) != 0) {
            ::unlink(temporary.c_str());
            return lumetra::E_FAIL;
        }
    }
    if (BeforeRenameHook())
        BeforeRenameHook()();
    if (::rename(temporary.c_str(), (folder_ / kValuesFile).c_str()) != 0) {
        ::unlink(temporary.c_str());
        return lumetra::E_FAIL;
    }
    // The rename itself must reach the disk too.
    UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure here does not change the result, as the new file is already in place.
    if (dir.Valid())
        ::fsync(dir.Get());
    return lumetra::S_OK;
}

} // namespace orbisend

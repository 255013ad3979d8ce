/*
 * Sends a file from disk as one part without loading it whole. Create checks the path and fixes
 * the length, and the first content read opens the file through Open. Later reads share file_
 * until the read that reaches the recorded length closes it. An empty file is never opened,
 * because the base class asks for no content bytes.
 */
#include "form/FormDataEncoderFileProperty.h"

#include "form/Base64.h"
#include "form/FormDataErrors.h"
#include "lumetra/net/LumetraFormData.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>

namespace lumetra::net {

namespace {

// ENOTDIR means that a middle step of the path is not a folder, as in "a.txt/b" where a.txt is a
// file.
bool IsNotFound(int error) {
    return error == ENOENT || error == ENOTDIR;
}
bool IsAccessDenied(int error) {
    return error == EACCES || error == EPERM;
}

} // namespace

HRESULT CLumetraFormDataEncoderFileProperty::Create(
    std::string name, std::string path, std::string mimeType,
    std::unique_ptr<CLumetraFormDataEncoderProperty>* part) {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0) {
        int error = errno;
        if (IsNotFound(error))
            return FormDataError(MSG_FORM_FILE_NOT_FOUND, E_INVALIDARG);
        if (IsAccessDenied(error))
            return FormDataError(MSG_FORM_ACCESS_DENIED, E_ACCESSDENIED);
        return FormDataError(MSG_FORM_FILE_LOOKUP_FAILED, E_FAIL);
    }
    // A folder or a device has no content to send.
    if (!S_ISREG(facts.st_mode))
        return FormDataError(MSG_FORM_FILE_NOT_FOUND, E_INVALIDARG);
    // The size found here becomes the part's length for good: bytes added to the file later are
    // not sent. The nothrow form returns null on exhaustion, which the next check turns into an
    // error code.
    part->reset(new (std::nothrow) CLumetraFormDataEncoderFileProperty(
        std::move(name), std::move(path), std::move(mimeType),
        static_cast<std::uint64_t>(facts.st_size)));
    if (!*part)
        return FormDataError(MSG_FORM_OUT_OF_MEMORY, E_OUTOFMEMORY);
    return S_OK;
}

std::string CLumetraFormDataEncoderFileProperty::BuildHeader() const {
    // The whole path is encoded, folders included: "a.txt" gives filename=?UTF-8?B?YS50eHQ=?= with
    // no quotes around it.
    return MakeHeader("; filename=?UTF-8?B?" + Base64Encode(path_) + "?=", ContentTypeOrDefault());
}

HRESULT CLumetraFormDataEncoderFileProperty::Open() {
    // Non-blocking so that a file replaced by a pipe cannot hang the reader;
    // it changes nothing for a regular file.
    UniqueFd file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file) {
        int error = errno;
        if (IsNotFound(error))
            return FormDataError(MSG_FORM_FILE_NOT_FOUND, E_INVALIDARG);
        if (IsAccessDenied(error))
            return FormDataError(MSG_FORM_ACCESS_DENIED, E_ACCESSDENIED);
        return FormDataError(MSG_FORM_FILE_NOT_OPENED, E_FAIL);
    }
    struct stat facts {};
    // Checked again on the open descriptor, since the path may name something else by now. file_
    // is set only after this passes, so a failed Open is tried afresh on the next read.
    if (::fstat(file.get(), &facts) != 0 || !S_ISREG(facts.st_mode))
        return FormDataError(MSG_FORM_FILE_NOT_OPENED, E_FAIL);
    ::posix_fadvise(file.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    file_ = std::move(file);
    return S_OK;
}

HRESULT CLumetraFormDataEncoderFileProperty::ReadContentAt(std::uint64_t offset, char* destination,
                                                           std::size_t size) {
    if (!file_) {
        HRESULT hr = Open();
        if (Failed(hr))
            return hr;
    }
    std::size_t done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, hence the loop. It takes an explicit offset, so
        // a retry after a failure needs no rewinding.
        ssize_t got = ::pread(file_.get(), destination + done, size - done,
                              static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // An error, or a file that shrank since it was appended.
        if (got <= 0)
            return FormDataError(MSG_FORM_FILE_NOT_READ, E_FAIL);
        done += static_cast<std::size_t>(got);
    }
    if (offset + size == contentLength())
        file_.reset();
    return S_OK;
}

} // namespace lumetra::net

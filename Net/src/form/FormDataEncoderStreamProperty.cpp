/*
 * Sends a stream as one part, either from a memory copy taken in Create or straight from the
 * caller's stream. Both ways end in the same stream_ member, so ReadContentAt need not know which
 * was chosen. Reads use absolute offsets from the stream's start, so the caller may move a live
 * stream between reads of the body. The length is fixed in Create, and a live stream that later
 * proves shorter makes the read fail.
 */
#include "form/FormDataEncoderStreamProperty.h"

#include "form/FormDataEncoderPropertyList.h"
#include "form/FormDataErrors.h"
#include "lumetra/net/LumetraFormData.h"

#include <algorithm>
#include <new>

namespace lumetra::net {

namespace {

// Reads exactly `size` bytes at `offset`, then puts the stream's own position
// back: the part reads as if through a clone of the caller's stream.
HRESULT ReadExactlyAt(IStream* stream, std::uint64_t offset, char* destination, std::size_t size) {
    std::uint64_t saved = 0;
    HRESULT hr = stream->Seek(0, SeekOrigin::Current, &saved);
    if (Failed(hr))
        return hr;
    hr = stream->Seek(static_cast<std::int64_t>(offset), SeekOrigin::Set, nullptr);
    std::size_t done = 0;
    while (Succeeded(hr) && done < size) {
        ULONG got = 0;
        // A stream may return less than asked, hence the loop. The cast keeps the value because
        // the part list asks for at most kStepBytes at once.
        hr = stream->Read(destination + done, static_cast<ULONG>(size - done), &got);
        if (Succeeded(hr) && got == 0)
            hr = E_FAIL; // the stream ended early
        done += got;
    }
    HRESULT restored = stream->Seek(static_cast<std::int64_t>(saved), SeekOrigin::Set, nullptr);
    // The position is put back even after a failed read, and the read's error takes precedence
    // over one from restoring.
    return Failed(hr) ? hr : restored;
}

} // namespace

HRESULT CLumetraFormDataEncoderStreamProperty::Create(
    std::string name, IStream* stream, std::string mimeType, bool copy,
    std::unique_ptr<CLumetraFormDataEncoderProperty>* part) {
    ComPtr<IStream> source(stream);
    std::uint64_t length = 0;
    HRESULT hr = copy ? CopyToMemory(stream, &source, &length) : stream->GetSize(&length);
    // CopyToMemory has already set the error information, so its result passes through unchanged;
    // a plain GetSize failure still needs it.
    if (Failed(hr))
        return copy ? hr : FormDataError(MSG_FORM_FILE_NOT_READ, hr);
    part->reset(new (std::nothrow) CLumetraFormDataEncoderStreamProperty(
        std::move(name), std::move(source), std::move(mimeType), length));
    if (!*part)
        return FormDataError(MSG_FORM_OUT_OF_MEMORY, E_OUTOFMEMORY);
    return S_OK;
}

HRESULT CLumetraFormDataEncoderStreamProperty::CopyToMemory(IStream* stream, ComPtr<IStream>* copy,
                                                            std::uint64_t* length) {
    using List = CLumetraFormDataEncoderPropertyList;
    std::uint64_t size = 0;
    // An early refusal only: a stream that cannot tell its size goes on, and the loop below
    // measures it.
    if (Succeeded(stream->GetSize(&size)) && size > List::kMaxBodyLength)
        return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_FORMDATA_TOO_LARGE);
    std::string bytes;
    try {
        std::uint64_t saved = 0;
        HRESULT hr = stream->Seek(0, SeekOrigin::Current, &saved);
        if (Failed(hr))
            return FormDataError(MSG_FORM_FILE_NOT_READ, hr);
        hr = stream->Seek(0, SeekOrigin::Set, nullptr);
        // Until the stream ends; a stream that outgrows a body is refused
        // rather than held in memory.
        while (Succeeded(hr) && bytes.size() <= List::kMaxBodyLength) {
            std::size_t at = bytes.size();
            // Grows by a full step, then is trimmed to what arrived: at 0x80000 bytes, a read of
            // 100 leaves 0x80064, where the next read starts. The total can pass the limit by less
            // than one step.
            bytes.resize(at + List::kStepBytes);
            ULONG got = 0;
            hr = stream->Read(bytes.data() + at, static_cast<ULONG>(List::kStepBytes), &got);
            bytes.resize(at + (Succeeded(hr) ? got : 0));
            if (Succeeded(hr) && got == 0)
                break;
        }
        HRESULT restored = stream->Seek(static_cast<std::int64_t>(saved), SeekOrigin::Set, nullptr);
        if (Succeeded(hr))
            hr = restored;
        if (Failed(hr))
            return FormDataError(MSG_FORM_FILE_NOT_READ, hr);
        // Tells a stream that ended within the limit from one that left the loop by outgrowing it.
        if (bytes.size() > List::kMaxBodyLength)
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_FORMDATA_TOO_LARGE);
    } catch (const std::bad_alloc&) {
        return FormDataError(MSG_FORM_OUT_OF_MEMORY, E_OUTOFMEMORY);
    }
    *length = bytes.size();
    HRESULT hr = CreateMemoryStream(copy->GetAddressOf(), std::move(bytes));
    return Failed(hr) ? FormDataError(MSG_FORM_OUT_OF_MEMORY, hr) : S_OK;
}

std::string CLumetraFormDataEncoderStreamProperty::BuildHeader() const {
    return MakeHeader({}, ContentTypeOrDefault());
}

HRESULT CLumetraFormDataEncoderStreamProperty::ReadContentAt(std::uint64_t offset,
                                                             char* destination, std::size_t size) {
    HRESULT hr = ReadExactlyAt(stream_.Get(), offset, destination, size);
    // Whatever the stream reported, the caller of the body sees E_FAIL, as with a file part that
    // cannot be read.
    return Failed(hr) ? FormDataError(MSG_FORM_FILE_NOT_READ, E_FAIL) : S_OK;
}

} // namespace lumetra::net

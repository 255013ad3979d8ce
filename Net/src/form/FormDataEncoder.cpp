/*
 * Collects named form parts and delivers them as one body through a stream's Read. The Append
 * methods check their arguments, turn the value into a part object and hand it to list_, which
 * holds the parts, the boundary and the reading state. Parts have to be added before streaming
 * starts; after that they are refused. Text and number values meet in AppendText, while files,
 * binary data and streams make parts of their own kind. Failures, thrown ones included, reach the
 * caller as HRESULT codes.
 */
#include "form/FormDataEncoder.h"

#include "form/FormDataEncoderBinaryProperty.h"
#include "form/FormDataEncoderFileProperty.h"
#include "form/FormDataEncoderStreamProperty.h"
#include "form/FormDataEncoderTextProperty.h"
#include "form/FormDataErrors.h"
#include "form/FormValueText.h"
#include "lumetra/Text.h"

#include <new>

namespace lumetra::net {

// Runs a method body and turns exceptions into codes, since none may cross the COM interface. Lack
// of memory gives E_OUTOFMEMORY, anything else thrown gives E_POINTER. Guarded methods may call
// each other: the inner one has already turned its exception into a code, which the outer one just
// passes on.
template <class F> HRESULT CLumetraFormDataEncoder::Guard(F&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return FormDataError(MSG_FORM_OUT_OF_MEMORY, E_OUTOFMEMORY);
    } catch (...) {
        return FormDataError(MSG_FORM_INVALID_POINTER, E_POINTER);
    }
}

CLumetraFormDataEncoder::CLumetraFormDataEncoder()
    : list_(CLumetraFormDataEncoderPropertyList::NewBoundary()) {
}

// Uses the given boundary as it is, with no check here, in place of a newly made one.
CLumetraFormDataEncoder::CLumetraFormDataEncoder(std::string boundary)
    : list_(std::move(boundary)) {
}

HRESULT CLumetraFormDataEncoder::Reset() {
    list_.Reset();
    return S_OK;
}

// The Append methods call this before they make a part, so that a refused call opens no file or
// stream part for nothing.
HRESULT CLumetraFormDataEncoder::CheckAppendable() {
    return list_.streamingStarted() ? FormDataError(MSG_FORM_STREAMING_STARTED, E_FAIL) : S_OK;
}

HRESULT CLumetraFormDataEncoder::Append(const std::string& bstrName, const Variant& varValue) {
    return Guard([&] {
        if (bstrName.empty())
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        std::string text;
        HRESULT hr = FormTextFromVariant(varValue, &text);
        // The conversion's own code is kept, so the caller can tell a value of an unsuitable type
        // from other failures.
        if (Failed(hr))
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, hr);
        return AppendText(bstrName, text);
    });
}

// The name is not checked here: AppendText does that for the number methods.
HRESULT CLumetraFormDataEncoder::AppendInt(const std::string& bstrName, LONG lValue) {
    return Guard([&] { return AppendText(bstrName, std::to_string(lValue)); });
}

HRESULT CLumetraFormDataEncoder::AppendDouble(const std::string& bstrName, double dValue) {
    return Guard([&] { return AppendText(bstrName, FormTextFromDouble(dValue)); });
}

// Converted as unsigned, so the largest value gives "18446744073709551615" and not "-1".
HRESULT CLumetraFormDataEncoder::AppendQWord(const std::string& bstrName, std::uint64_t ulValue) {
    return Guard([&] { return AppendText(bstrName, std::to_string(ulValue)); });
}

HRESULT CLumetraFormDataEncoder::AppendCurrency(const std::string& bstrName, Money cyValue) {
    return Guard([&] { return AppendText(bstrName, FormTextFromMoney(cyValue)); });
}

HRESULT CLumetraFormDataEncoder::AppendText(const std::string& bstrName,
                                            const std::string& bstrValue) {
    return Guard([&] {
        // The name is trimmed before the check, so " size " is stored as "size" and a name of
        // blanks alone is refused. The value is stored untrimmed and may be empty.
        std::string name = Trimmed(bstrName);
        if (name.empty())
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        HRESULT hr = CheckAppendable();
        if (Failed(hr))
            return hr;
        return list_.Append(
            std::make_unique<CLumetraFormDataEncoderTextProperty>(std::move(name), bstrValue),
            MSG_FORM_INVALID_ARGUMENT);
    });
}

HRESULT CLumetraFormDataEncoder::AppendFile(const std::string& bstrName,
                                            const std::string& bstrPath,
                                            const std::string& bstrMimeType) {
    return Guard([&] {
        if (bstrName.empty() || bstrPath.empty())
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        HRESULT hr = CheckAppendable();
        if (Failed(hr))
            return hr;
        std::unique_ptr<CLumetraFormDataEncoderProperty> part;
        // Create reports through its return code and gives the part in `part`; on failure nothing
        // has been added to the list.
        hr = CLumetraFormDataEncoderFileProperty::Create(bstrName, bstrPath, bstrMimeType, &part);
        if (Failed(hr))
            return hr;
        // Ownership of the part moves to the list. A failure at this point is given the message
        // for file parts, not the general one for arguments.
        return list_.Append(std::move(part), MSG_FORM_INVALID_FILE_PART);
    });
}

HRESULT CLumetraFormDataEncoder::AppendBinary(const std::string& bstrName, const void* pv, ULONG cb,
                                              const std::string& bstrMimeType) {
    return Guard([&] {
        // A null pointer is refused even for a length of 0; a valid pointer with length 0 gives an
        // empty part.
        if (bstrName.empty() || !pv)
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        HRESULT hr = CheckAppendable();
        if (Failed(hr))
            return hr;
        // Compared before the copy below, so that a buffer which could not fit into a body is not
        // duplicated first.
        if (cb > CLumetraFormDataEncoderPropertyList::kMaxBodyLength)
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_FORMDATA_TOO_LARGE);
        // The bytes are copied with their explicit length: zero bytes survive, and the caller may
        // free the buffer after the call.
        std::string bytes(static_cast<const char*>(pv), cb);
        return list_.Append(std::make_unique<CLumetraFormDataEncoderBinaryProperty>(
                                bstrName, std::move(bytes), bstrMimeType),
                            MSG_FORM_INVALID_ARGUMENT);
    });
}

HRESULT CLumetraFormDataEncoder::AppendStream(const std::string& bstrName, IUnknown* pStmUnk,
                                              const std::string& bstrMimeType,
                                              VARIANT_BOOL fCopyStream) {
    return Guard([&] {
        if (bstrName.empty() || !pStmUnk)
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        ComPtr<IStream> stream;
        // An object that is no stream counts as a wrong argument, so the caller sees E_INVALIDARG
        // and not the code of the failed interface query.
        if (Failed(ComPtr<IUnknown>(pStmUnk).As(&stream)))
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        HRESULT hr = CheckAppendable();
        if (Failed(hr))
            return hr;
        std::unique_ptr<CLumetraFormDataEncoderProperty> part;
        // Compared with VARIANT_FALSE because a VARIANT_BOOL is a 16-bit number whose true value
        // is -1; another non-zero value asks for a copy too.
        hr = CLumetraFormDataEncoderStreamProperty::Create(bstrName, stream.Get(), bstrMimeType,
                                                           fCopyStream != VARIANT_FALSE, &part);
        if (Failed(hr))
            return hr;
        return list_.Append(std::move(part), MSG_FORM_INVALID_ARGUMENT);
    });
}

HRESULT CLumetraFormDataEncoder::Read(void* pv, ULONG cb, ULONG* pcbRead) {
    // Set before any check, so the count is valid on every way out, also when the body throws.
    if (pcbRead)
        *pcbRead = 0;
    return Guard([&] {
        if (!pv)
            return FormDataError(MSG_FORM_INVALID_ARGUMENT, E_INVALIDARG);
        // A request for nothing succeeds without touching the list or its reading state.
        if (cb == 0)
            return S_OK;
        std::size_t delivered = 0;
        HRESULT hr = list_.Read(static_cast<char*>(pv), cb, &delivered);
        // Passed on before the result is looked at, so a read that fails midway still tells how
        // many bytes it delivered.
        if (pcbRead)
            *pcbRead = static_cast<ULONG>(delivered);
        return hr;
    });
}

// The length is asked of the list on each call; it is 0 when the call fails.
HRESULT CLumetraFormDataEncoder::get_ContentLength(LONG* plLength) {
    if (!plLength)
        return E_INVALIDARG;
    *plLength = 0;
    return Guard([&] {
        *plLength = static_cast<LONG>(list_.ContentLength());
        return S_OK;
    });
}

HRESULT CLumetraFormDataEncoder::get_ContentType(std::string* pbstrType) {
    if (!pbstrType)
        return E_INVALIDARG;
    // The text is assigned only inside the guarded body, so after a failure the caller's string is
    // as it was before.
    return Guard([&] {
        *pbstrType = list_.contentType();
        return S_OK;
    });
}

// The stream can only be read, as parts come in through the Append methods; a writer is told that
// 0 bytes were taken.
HRESULT CLumetraFormDataEncoder::Write(const void*, ULONG, ULONG* written) {
    if (written)
        *written = 0;
    return E_NOTIMPL;
}

// Makes an encoder with a new boundary and gives out the interface asked for. Failures come back
// as bare codes, without the form error information that the methods set.
HRESULT CreateFormDataEncoder(const IID& iid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    try {
        ComPtr<CLumetraFormDataEncoder> encoder = MakeObject<CLumetraFormDataEncoder>();
        if (!encoder)
            return E_OUTOFMEMORY;
        // The query adds the caller's reference, and the local one is released on return. If the
        // interface is not supported, that release destroys the encoder.
        return encoder->QueryInterface(iid, object);
    } catch (...) {
        return E_OUTOFMEMORY; // the boundary text could not be made
    }
}

} // namespace lumetra::net

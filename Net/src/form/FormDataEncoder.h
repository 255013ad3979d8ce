// The form-data encoder object: appends named parts and hands out the
// multipart body in pieces (also as a read-only sequential stream).
#pragma once

#include "form/FormDataEncoderPropertyList.h"
#include "lumetra/Object.h"
#include "lumetra/Stream.h"
#include "lumetra/net/LumetraFormData.h"

#include <memory>
#include <string>

namespace lumetra::net {

class CLumetraFormDataEncoder final
    : public Object<CLumetraFormDataEncoder, ILumetraFormDataEncoder, ISequentialStream> {
public:
    // A boundary made from a new random GUID.
    CLumetraFormDataEncoder();
    // A fixed boundary, for bodies that must be known byte for byte.
    explicit CLumetraFormDataEncoder(std::string boundary);

    // ILumetraFormDataEncoder
    HRESULT Reset() override;
    HRESULT Append(const std::string& bstrName, const Variant& varValue) override;
    HRESULT AppendInt(const std::string& bstrName, LONG lValue) override;
    HRESULT AppendDouble(const std::string& bstrName, double dValue) override;
    HRESULT AppendQWord(const std::string& bstrName, std::uint64_t ulValue) override;
    HRESULT AppendText(const std::string& bstrName, const std::string& bstrValue) override;
    HRESULT AppendFile(const std::string& bstrName, const std::string& bstrPath,
                       const std::string& bstrMimeType) override;
    HRESULT AppendBinary(const std::string& bstrName, const void* pv, ULONG cb,
                         const std::string& bstrMimeType) override;
    HRESULT AppendStream(const std::string& bstrName, IUnknown* pStmUnk,
                         const std::string& bstrMimeType, VARIANT_BOOL fCopyStream) override;
    HRESULT AppendCurrency(const std::string& bstrName, Money cyValue) override;
    // Also ISequentialStream::Read.
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override;
    HRESULT get_ContentLength(LONG* plLength) override;
    HRESULT get_ContentType(std::string* pbstrType) override;

    // ISequentialStream: the body cannot be written to.
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;

private:
    // Runs an operation so that no exception leaves it.
    template <class F> HRESULT Guard(F&& body) noexcept;
    HRESULT CheckAppendable();

    CLumetraFormDataEncoderPropertyList list_;
};

// The class factory of the module.
HRESULT CreateFormDataEncoder(const IID& iid, void** object);

} // namespace lumetra::net

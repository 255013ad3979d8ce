// Lumetra.Net form-data encoder: builds multipart/form-data bodies from named
// parts (text, numbers, files, byte blocks and streams) and hands the body out
// in pieces, so that a large file goes straight from disk into a request.
//
// The object is created by CLSID or ProgID. Text is UTF-8. Besides the
// interface below it offers ISequentialStream, whose Read is the encoder's.
#pragma once

#include "lumetra/Money.h"
#include "lumetra/Unknown.h"
#include "lumetra/Variant.h"

#include <cstdint>
#include <string>

namespace lumetra::net {

inline constexpr CLSID CLSID_LumetraFormDataEncoder =
    MakeGuid("28463D08-004D-470E-8FE6-88F0382C3161");
inline constexpr const char* kFormDataEncoderProgId = "Lumetra.Net.FormDataEncoder.1";
inline constexpr const char* kFormDataEncoderVersionIndependentProgId =
    "Lumetra.Net.FormDataEncoder";

using lumetra::E_ACCESSDENIED;
// Append: a value that has no text form.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
// Append: the body would outgrow what ContentLength can state (2^31 - 1
// bytes), so it could not be sent intact.
inline constexpr HRESULT E_FORMDATA_TOO_LARGE = static_cast<HRESULT>(0x800700DFu);

class ILumetraFormDataEncoder : public IUnknown {
public:
    static constexpr IID kIID = MakeGuid("C77722BA-5E8D-4A28-B55A-5BAFDFD6FE87");

    // Drops every part and rewinds; the boundary stays.
    virtual HRESULT Reset() = 0;
    virtual HRESULT Append(const std::string& bstrName, const Variant& varValue) = 0;
    virtual HRESULT AppendInt(const std::string& bstrName, LONG lValue) = 0;
    virtual HRESULT AppendDouble(const std::string& bstrName, double dValue) = 0;
    virtual HRESULT AppendQWord(const std::string& bstrName, std::uint64_t ulValue) = 0;
    virtual HRESULT AppendText(const std::string& bstrName, const std::string& bstrValue) = 0;
    // The file is looked up now and read only while the body is read.
    virtual HRESULT AppendFile(const std::string& bstrName, const std::string& bstrPath,
                               const std::string& bstrMimeType) = 0;
    // The `cb` bytes at `pv` are copied now.
    virtual HRESULT AppendBinary(const std::string& bstrName, const void* pv, ULONG cb,
                                 const std::string& bstrMimeType) = 0;
    // `pStmUnk` must offer IStream. With `fCopyStream` its content is copied
    // now; without, it is read from its start while the body is read.
    virtual HRESULT AppendStream(const std::string& bstrName, IUnknown* pStmUnk,
                                 const std::string& bstrMimeType, VARIANT_BOOL fCopyStream) = 0;
    virtual HRESULT AppendCurrency(const std::string& bstrName, Money cyValue) = 0;
    // The next bytes of the body. The first Read closes the part list until
    // Reset; a Read when nothing remains fails.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT get_ContentLength(LONG* plLength) = 0;
    virtual HRESULT get_ContentType(std::string* pbstrType) = 0;
};

} // namespace lumetra::net

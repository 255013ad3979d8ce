/*
 * Keeps at most one record per thread: setting replaces the earlier one, and reading without one
 * blanks the caller's struct.
 */
#include "lumetra/ErrorInfo.h"

namespace lumetra {

namespace {
thread_local std::optional<ErrorInfo> t_errorInfo;
}

void SetErrorInfo(ErrorInfo info) {
    t_errorInfo = std::move(info);
}

HRESULT GetErrorInfo(ErrorInfo* info) {
    if (!info)
        return E_INVALIDARG;
    if (!t_errorInfo) {
        *info = {};
        return S_FALSE;
    }
    *info = *t_errorInfo;
    return S_OK;
}

void ClearErrorInfo() {
    t_errorInfo.reset();
}

} // namespace lumetra

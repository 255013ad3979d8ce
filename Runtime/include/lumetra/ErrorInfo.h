// Per-thread error information: a failing operation records who failed and
// why; the caller reads it on the same thread.
#pragma once

#include "Guid.h"
#include "Status.h"

#include <optional>
#include <string>

namespace lumetra {

struct ErrorInfo {
    std::string source; // versioned ProgID of the reporting class, may be empty
    std::string description;
    std::optional<IID> iid; // interface that failed, when known
    // The status the service answered with, when the service refused the
    // request: lets a client say in plain words what happened without
    // reading the description, which is meant for developers.
    LONG serviceStatus = 0;
};

void SetErrorInfo(ErrorInfo info);
// S_OK and the record, or S_FALSE when the thread has none. Does not clear.
HRESULT GetErrorInfo(ErrorInfo* info);
void ClearErrorInfo();

} // namespace lumetra

// The text of an error box: a detail line built from string 136 (status,
// the system's text for it, the thread's error description; string 130
// stands in for a missing one), a line break and the message; either part
// alone when the other is empty. A brief box has no detail.
#pragma once

#include <lumetra/Status.h>
#include <optional>
#include <string>

namespace orbisend {

struct ErrorBoxParts {
    lumetra::HRESULT status = lumetra::S_OK;
    bool brief = false;
    std::optional<std::string> message;          // the message string, when loaded
    std::string detailFormat;                    // string 136 with %1 %2 %3
    std::string noInformation;                   // string 130
    std::string statusText;                      // may be empty
    std::optional<std::string> errorDescription; // the thread's error information
};

std::string FormatErrorBoxText(const ErrorBoxParts& parts);

// Replaces %1 .. %9 in one pass; "%%" gives "%". Inserted texts are not
// scanned again.
std::string FormatPositional(const std::string& format, const std::string* args, std::size_t count);

} // namespace orbisend

// The text of an error box. The box leads with the message: what happened
// and what to do next, in the user's words. The technical line (string 136
// with the status, the system's text for it and the thread's error
// description; string 130 stands in for a missing one) goes behind the
// box's Details, where a developer or the print service's support can read
// it without it standing in the user's way.
#pragma once

#include <lumetra/Status.h>
#include <optional>
#include <string>

namespace orbisend {

struct ErrorBoxParts {
    lumetra::HRESULT status = lumetra::S_OK;
    bool brief = false;
    std::optional<std::string> message;          // the message string, when loaded
    std::string fallbackMessage;                 // said when there is no message
    std::string detailFormat;                    // string 136 with %1 %2 %3
    std::string noInformation;                   // string 130
    std::string statusText;                      // may be empty
    std::optional<std::string> errorDescription; // the thread's error information
};

struct ErrorBoxContent {
    std::string text;
    std::string details; // empty: the box has no Details
};

// A brief box is one whose cause the message says fully: its Details hold
// only the thread's error description, when there is one.
ErrorBoxContent FormatErrorBoxText(const ErrorBoxParts& parts);

// Replaces %1 .. %9 in one pass; "%%" gives "%". Inserted texts are not
// scanned again.
std::string FormatPositional(const std::string& format, const std::string* args, std::size_t count);

} // namespace orbisend

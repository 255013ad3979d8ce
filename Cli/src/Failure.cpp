#include "Failure.h"

#include "lumetra/ErrorInfo.h"
#include "lumetra/Text.h"

#include <mutex>
#include <utility>

namespace lumetra::cli {

namespace {

constexpr const char* kConnectionSource = "Lumetra.Net.Connection.1";

struct Described {
    std::string plain;
    std::string technical;
    std::string code;
};

thread_local Described t_lastFailure;
std::mutex g_reportMutex;
std::string g_unclaimedReport;

// A report made on one of the library's worker threads leaves no error information on
// this one: what it said is the technical line then.
std::string TakeUnclaimedReport() {
    std::lock_guard lock(g_reportMutex);
    return std::exchange(g_unclaimedReport, {});
}

// Codes 12001 to 12200 of the Win32 facility are the Internet transport's: no answer
// came, so the service never saw the request.
bool IsTransportFailure(HRESULT hr) {
    auto code = static_cast<std::uint32_t>(hr);
    return (code & 0xFFFF0000u) == 0x80070000u && (code & 0xFFFFu) > 12000 &&
           (code & 0xFFFFu) <= 12200;
}

Described Describe(HRESULT hr) {
    std::string status = Format("status 0x%08X", static_cast<unsigned>(hr));
    ErrorInfo info;
    bool known = GetErrorInfo(&info) == S_OK && !info.description.empty();
    ClearErrorInfo();
    std::string unclaimed = TakeUnclaimedReport();
    if (!known && !unclaimed.empty())
        info = {kConnectionSource, unclaimed, std::nullopt};
    known = known || !unclaimed.empty();
    std::string technical = known ? info.description + " [" + status + "]" : status;
    if (IsTransportFailure(hr))
        return {"the print service could not be reached; check the network connection and the "
                "address, then try again",
                technical, "unreachable"};
    if (known && info.serviceStatus != 0)
        return {Format("the print service refused it (service status %d); try again later, or "
                       "run with --verbose for its answer",
                       static_cast<int>(info.serviceStatus)),
                technical, "service-refused"};
    if (known && info.source == kConnectionSource)
        return {"the print service answered with an error; try again later, or run with "
                "--verbose for its answer",
                technical, "service-error"};
    // The imaging and order objects describe their failures in words a user can act on.
    if (known)
        return {info.description, technical, "failed"};
    return {"it failed (" + status + ")", technical, "failed"};
}

} // namespace

void NoteServiceReport(const std::string& text) {
    std::lock_guard lock(g_reportMutex);
    g_unclaimedReport = text;
}

CliError::CliError(const std::string& message, int exitCode, bool answered)
    : std::runtime_error(message), exitCode_(exitCode), detail_(t_lastFailure.technical),
      code_(t_lastFailure.code.empty() ? "failed" : t_lastFailure.code), answered_(answered) {
    t_lastFailure = {};
}

std::string FailureReason(HRESULT hr) {
    t_lastFailure = Describe(hr);
    return t_lastFailure.plain;
}

void Check(HRESULT hr, const std::string& what) {
    if (Failed(hr))
        throw CliError(what + ": " + FailureReason(hr));
}

} // namespace lumetra::cli

#include "orbisend/ordering/OrderFailure.h"

#include "lumetra/ErrorInfo.h"
#include "lumetra/Text.h"
#include "orbisend/ordering/WriteErrors.h"

#include <mutex>
#include <utility>

namespace orbisend {

using namespace lumetra;

namespace {

// The transport statuses Lumetra.Net gives, numbered as the service's other clients number
// the same conditions (12001 to 12175 in the Win32 facility).
constexpr std::uint32_t kFirstTransportStatus = 0x80072EE1u;
constexpr std::uint32_t kLastTransportStatus = 0x80072F8Fu;

constexpr const char* kConnectionSource = "Lumetra.Net.Connection.1";

struct Described {
    std::string plain;
    std::string technical;
    std::string code;
};

thread_local Described t_lastFailure;
std::mutex g_reportMutex;
std::string g_unclaimedReport;

// A report made on one of the library's worker threads leaves no error information on this
// one: what it said is the technical line then.
std::string TakeUnclaimedReport() {
    std::lock_guard lock(g_reportMutex);
    return std::exchange(g_unclaimedReport, {});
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
    if (hr == kDiskFull)
        return {"there is no room for the print files: the disk is full or the file size limit "
                "was reached; free some space first",
                technical, "disk-full"};
    if (IsNetworkStatus(hr))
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

OrderFailure::OrderFailure(const std::string& message, FailureKind kind, HRESULT status,
                           long serviceStatus, std::string path)
    : std::runtime_error(message), kind_(kind), status_(status), serviceStatus_(serviceStatus),
      path_(std::move(path)), detail_(t_lastFailure.technical),
      code_(t_lastFailure.code.empty() ? "failed" : t_lastFailure.code) {
    t_lastFailure = {};
}

void NoteServiceReport(const std::string& text) {
    std::lock_guard lock(g_reportMutex);
    g_unclaimedReport = text;
}

bool IsNetworkStatus(HRESULT hr) {
    auto code = static_cast<std::uint32_t>(hr);
    return code >= kFirstTransportStatus && code <= kLastTransportStatus;
}

FailureKind FailureKindOf(HRESULT hr, long serviceStatus) {
    if (IsNetworkStatus(hr))
        return FailureKind::Network;
    return serviceStatus != 0 ? FailureKind::Service : FailureKind::Other;
}

long LastServiceStatus(net::ILumetraConnection* connection) {
    LONG status = 0;
    if (connection)
        connection->get_LastZORVStatus(&status);
    return status;
}

std::string FailureReason(HRESULT hr) {
    t_lastFailure = Describe(hr);
    return t_lastFailure.plain;
}

void Check(HRESULT hr, const std::string& what, net::ILumetraConnection* connection) {
    if (!Failed(hr))
        return;
    long serviceStatus = LastServiceStatus(connection);
    throw OrderFailure(what + ": " + FailureReason(hr), FailureKindOf(hr, serviceStatus), hr,
                       serviceStatus);
}

void FailPhoto(const std::string& path, const std::string& problem) {
    throw OrderFailure(path + ": " + problem, FailureKind::Photo, E_FAIL, 0, path);
}

} // namespace orbisend

#include "orbisend/ordering/OrderFailure.h"

#include "lumetra/ErrorInfo.h"
#include "lumetra/Text.h"

namespace orbisend {

using namespace lumetra;

namespace {

// The transport statuses Lumetra.Net gives, numbered as the service's other clients number
// the same conditions (12001 to 12175 in the Win32 facility).
constexpr std::uint32_t kFirstTransportStatus = 0x80072EE1u;
constexpr std::uint32_t kLastTransportStatus = 0x80072F8Fu;

} // namespace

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
    ErrorInfo info;
    if (GetErrorInfo(&info) == S_OK && !info.description.empty()) {
        ClearErrorInfo();
        return info.description;
    }
    return Format("status 0x%08X", static_cast<unsigned>(hr));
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

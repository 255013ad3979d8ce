// The service calls of a session start, in the two runs that go off the GUI
// thread: opening the connection (reference data included), and logging in
// with customer and order. Plain functions of their inputs, so that they
// run on any thread with objects of their own.
#pragma once

#include "settings/FrameSettings.h"

#include <cstdint>
#include <filesystem>
#include <lumetra/ComPtr.h>
#include <lumetra/ErrorInfo.h>
#include <lumetra/Status.h>
#include <lumetra/net/LumetraNet.h>
#include <lumetra/net/LumetraOrder.h>
#include <optional>
#include <string>

namespace orbisend {

struct SessionInputs {
    std::string rootServer;
    std::int32_t oemId = 0;
    std::int32_t softwareId = 0;
    std::string accountName;
    std::string accountPassword;
    std::string userAgent;     // suffix with "/major.minor.build/language"
    std::string clientVersion; // "major.minor2.build"
    FrameSettings settings;    // User.* as loaded for this start
    std::filesystem::path passwordKeyFile;
    std::string defaultWebPage; // string 906: the page when the service names none
};

// How a step ended: the status, the message id of its error box (0 when it
// succeeded or ended without a box), whether the box is brief, and the
// failing call's error information, carried to the GUI thread.
struct StepFailure {
    lumetra::HRESULT status = lumetra::S_OK;
    int messageId = 0;
    bool brief = false;
    std::optional<lumetra::ErrorInfo> errorInfo;
};

struct OpenResult {
    StepFailure failure;
    lumetra::ComPtr<lumetra::net::ILumetraConnection> connection;
};

struct LoginResult {
    StepFailure failure;
    lumetra::ComPtr<lumetra::net::ILumetraOrder> order;
    std::string currency;
    std::string webPage;
    bool upgradeAnnounced = false;
    bool upgradeForced = false;
    // Default.ProductID to store, when the stored one was 0 or is not offered.
    std::optional<std::int32_t> defaultProduct;
};

OpenResult OpenSession(const SessionInputs& inputs);
// Logs the connection out when it is logged in; none does nothing.
void EndSession(lumetra::net::ILumetraConnection* connection);
// True when the services hold `serviceId`.
bool HasService(lumetra::net::ILumetraConnection* connection, std::int32_t serviceId);
// The name of service `serviceId`; empty when the services do not hold it.
std::string ServiceName(lumetra::net::ILumetraConnection* connection, std::int32_t serviceId);
LoginResult LoginSession(lumetra::net::ILumetraConnection* connection, const SessionInputs& inputs,
                         std::int32_t storedDefaultProduct);

} // namespace orbisend

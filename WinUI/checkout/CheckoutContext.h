// What a checkout receives from its main window: the session's order, the
// window that shows the busy indication, where settings live, how new
// account credentials are stored, and the program's identity for the help
// addresses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <lumetra/ComPtr.h>
#include <lumetra/Status.h>
#include <lumetra/net/LumetraOrder.h>
#include <map>
#include <string>

class QWidget;

namespace orbisend {

class ResourceModule;
struct AppSettings;

struct CheckoutContext {
    const ResourceModule* module = nullptr;
    lumetra::ComPtr<lumetra::net::ILumetraOrder> order;
    QWidget* mainWindow = nullptr;
    std::filesystem::path keyFolder;    // the settings key of the window's language
    AppSettings* appSettings = nullptr; // Default.PaymentMethodID lives there
    std::string languageCode;           // the program's language, "ENU", for country names
    // Stores a new account's user name and password with the main window
    // (the password protected); the wizard never keeps them itself.
    std::function<lumetra::HRESULT(const std::string& userName, const std::string& password)>
        storeCredentials;
    std::uint32_t softwareId = 0;
    std::string clientVersion; // "major.minor2.build"
    // The upload engine's patience with a failing network.
    std::int32_t uploadRetries = 12;
    std::int32_t secondsBetweenRetries = 10;
    // The root server the session was opened with, for the order history.
    std::string rootServer;
    // An unfinished order of the history that this checkout finishes: `order` was taken up
    // with Resume and holds the items whose images the service still lacks; the wizard opens
    // on the upload page. 0 for a new order.
    std::int64_t resumedHistoryId = 0;
    // The user's files behind the working copies the order's items read, by copy: the order
    // history names the user's photos.
    std::map<std::string, std::string> originals;
};

} // namespace orbisend

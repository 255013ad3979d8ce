/*
 * Maps a request path to a Route by testing the fixed pages, the files folder, the two discovery
 * scripts, the service folders and last the image folder. The first match wins, and a path that
 * fits nowhere gives a default Route. Resolve only picks a script's handler and does not call it.
 */
#include "Router.h"

#include "ClientPackage.h"
#include "CustomerScripts.h"
#include "FormFields.h"
#include "OrderScripts.h"
#include "ReferenceScripts.h"
#include "SessionScripts.h"
#include "UploadScript.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lumetra::lab::demo {

namespace {

constexpr std::string_view kScriptSuffix = ".cpl";
constexpr std::string_view kFilesPath = "/lab/files/";

constexpr ScriptInfo kGetServer{"GetServer", "GetServer", false, false,
                                ReferenceScripts::GetServer};
// The test server is found the same way and answers under the same root element.
constexpr ScriptInfo kGetTestServer{"GetTestServer", "GetServer", false, false,
                                    ReferenceScripts::GetServer};
constexpr ScriptInfo kUpload{"Upload", "Upload", true, false, UploadScript::Upload};

// The scripts found under both service folders. Lookup is by exact name and stops at the first
// match, so names must be unique while their order is free. The discovery scripts and Upload stay
// out of the table because Resolve reaches them by paths of their own.
constexpr std::array kServiceScripts = {
    ScriptInfo{"GetCountries", "GetCountries", false, false, ReferenceScripts::GetCountries},
    ScriptInfo{"GetServices", "GetServices", false, false, ReferenceScripts::GetServices},
    ScriptInfo{"GetAllOptions", "GetAllOptions", false, false, ReferenceScripts::GetAllOptions},
    ScriptInfo{"SessionLogin", "SessionLogin", false, true, SessionScripts::SessionLogin},
    ScriptInfo{"SessionLogout", "SessionLogout", false, false, SessionScripts::SessionLogout},
    ScriptInfo{"RefreshSession", "RefreshSession", false, false, SessionScripts::RefreshSession},
    ScriptInfo{"GetCustomer", "GetCustomer", false, true, CustomerScripts::GetCustomer},
    ScriptInfo{"NewCustomer", "NewCustomer", false, true, CustomerScripts::NewCustomer},
    ScriptInfo{"UpdateCustomer", "UpdateCustomer", false, true, CustomerScripts::UpdateCustomer},
    ScriptInfo{"CheckPromoCode", "CheckPromoCode", false, false, CustomerScripts::CheckPromoCode},
    ScriptInfo{"CalcOrder", "CalcOrder", true, false, OrderScripts::CalcOrder},
    ScriptInfo{"StartOrder", "StartOrder", false, false, OrderScripts::StartOrder},
    ScriptInfo{"AddOrderItems", "AddOrderItems", true, false, OrderScripts::AddOrderItems},
    ScriptInfo{"SetDeliveryMethod", "SetDeliveryMethod", false, false,
               OrderScripts::SetDeliveryMethod},
    ScriptInfo{"SetPaymentMethod", "SetPaymentMethod", false, false,
               OrderScripts::SetPaymentMethod},
    ScriptInfo{"VerifyCC", "VerifyCC", false, true, OrderScripts::VerifyCC},
    ScriptInfo{"ClearOrder", "ClearOrder", false, false, OrderScripts::ClearOrder},
    ScriptInfo{"CancelOrder", "CancelOrder", false, false, OrderScripts::CancelOrder},
    ScriptInfo{"ConfirmOrder", "ConfirmOrder", false, false, OrderScripts::ConfirmOrder},
};

// The Route keeps the bare pointer, so the entry must outlive every copy of it; the callers pass
// constants of this file, which last as long as the program.
Route ScriptRoute(const ScriptInfo* script, bool testServer = false) {
    Route route;
    route.kind = Route::Kind::Script;
    route.script = script;
    route.testServer = testServer;
    return route;
}

// Takes what follows the folder: "GetServices.cpl" loses its suffix and finds the GetServices
// entry. A missing suffix, other letter case or a further folder matches nothing and gives the
// default Route. The suffix test must come first, since remove_suffix needs a text at least that
// long.
Route ServiceScript(std::string_view file, bool testServer) {
    if (!file.ends_with(kScriptSuffix)) {
        return {};
    }
    file.remove_suffix(kScriptSuffix.size());
    auto it = std::find_if(kServiceScripts.begin(), kServiceScripts.end(),
                           [&](const ScriptInfo& s) { return s.name == file; });
    return it == kServiceScripts.end() ? Route{} : ScriptRoute(&*it, testServer);
}

// Accepts 1 to 40 ASCII letters and digits, whatever the locale. Dots, slashes and percent signs
// fail, so an accepted id is a single plain name that needs no decoding.
bool IsImgId(std::string_view text) {
    return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

} // namespace

Route Router::Resolve(std::string_view path) {
    if (path == "/" || path == "/lab") {
        return Route{Route::Kind::Redirect, nullptr, false, std::string(kPagePath)};
    }
    if (path == kPagePath) {
        return Route{Route::Kind::Page, nullptr, false, {}};
    }
    for (auto [file, kind] :
         {std::pair{ClientPackage::kPagePath, Route::Kind::ClientPage},
          std::pair{ClientPackage::kPackagePath, Route::Kind::ClientPackage},
          std::pair{ClientPackage::kSignaturePath, Route::Kind::ClientSignature}}) {
        if (path == file) {
            return Route{kind, nullptr, false, {}};
        }
    }
    if (path.starts_with(kFilesPath) && IsImgId(path.substr(kFilesPath.size()))) {
        return Route{Route::Kind::PageFile, nullptr, false,
                     std::string(path.substr(kFilesPath.size()))};
    }
    // The discovery scripts sit outside the service folders, because a client calls them to learn
    // which folder to use.
    if (path == "/GetServer.cpl") {
        return ScriptRoute(&kGetServer);
    }
    if (path == "/GetTestServer.cpl") {
        return ScriptRoute(&kGetTestServer);
    }
    for (bool test : {false, true}) {
        std::string_view folder =
            test ? ReferenceScripts::kTestServicePath : ReferenceScripts::kServicePath;
        if (path.starts_with(folder)) {
            // A path in a service folder is settled here, so an unknown script does not go on to
            // the image test. Neither folder is a prefix of the other, so the order of the two
            // does not matter.
            return ServiceScript(path.substr(folder.size()), test);
        }
    }
    std::string_view images = SessionScripts::kImagePath;
    // Only names directly in the image folder match; another slash after it leads to the default
    // Route.
    if (path.starts_with(images) && path.find('/', images.size()) == std::string_view::npos) {
        Route route = ScriptRoute(&kUpload);
        // A name that cannot be decoded still goes to Upload, with an empty rest in place of
        // whatever the failed decoding left there.
        if (!PercentDecode(path.substr(images.size()), &route.rest)) {
            route.rest.clear();
        }
        return route;
    }
    return {};
}

} // namespace lumetra::lab::demo

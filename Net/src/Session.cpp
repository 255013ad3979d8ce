// Login, logout, the session fields and the keep-alive worker of a connection.
#include "Connection.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "lumetra/Text.h"

namespace lumetra::net {

namespace {
enum Site { kSiteState = 1, kSiteAlreadyLoggedIn = 2 };
constexpr ULONG kMaxKeepAliveMinutes = 256;
} // namespace

HRESULT CLumetraConnection::Login(const std::string& accountName, const std::string& password,
                                  ILumetraService* service, LONG softwareId,
                                  const std::string& clientVersion,
                                  ILumetraServiceLanguage* language) {
    return Guarded([&] {
        lastZorvStatus_ = 0;
        if (!isOpen_) {
            ReportMessage(MSG_NOT_OPEN, "Login", kSiteState);
            return E_UNEXPECTED;
        }
        if (isLoggedIn_) {
            ReportMessage(MSG_ALREADY_LOGGED_IN, "Login", kSiteAlreadyLoggedIn);
            return E_FAIL;
        }
        if (!service || !language)
            return E_INVALIDARG;

        currentService_ = service;
        LONG serviceId = 0;
        HRESULT hr = service->get_ID(&serviceId);
        if (Failed(hr))
            return hr;
        currentLanguage_ = language;
        std::string languageCode;
        hr = language->get_Code(&languageCode);
        if (Failed(hr))
            return hr;

        // The password and all after it go in secret text.
        Request request("Login", "SessionLogin",
                        "?login=" + EncodeQueryValue(Trimmed(accountName)));
        request.secretQuery.append("&pw=");
        AppendQueryValue(TrimmedView(password), &request.secretQuery);
        request.secretQuery.append(
            Format("&seid=%d&swid=%d&swversion=%s&langid=%s&oemid=%d&no-cache=%s", serviceId,
                   softwareId, EncodeQueryValue(Trimmed(clientVersion)).c_str(),
                   languageCode.c_str(), oemId_, MakeNoCacheToken().c_str()));
        request.base = Base::Https;
        request.repaintAfterSend = true;
        request.retriedWhenUnsent = true;
        XmlDocument answer;
        hr = RunRequest(request, &answer);
        if (Failed(hr))
            return hr;

        XmlNode root = answer.asNode();
        // Every later request carries the session id back in its query.
        std::string sessionId;
        hr = ReadNodeIdentifier(root, "/SessionLogin/Id", true, &sessionId);
        if (Failed(hr))
            return hr;
        std::string text;
        ReadNodeText(root, "/SessionLogin/CurrSwVersion", false, &clientSoftwareVersion_);
        hr = ReadNodeLong(root, "/SessionLogin/SwVersionAction", false, &softwareVersionAction_);
        if (Failed(hr))
            return hr;
        ReadNodeText(root, "/SessionLogin/SwInfo", false, &serverInfoText_);
        ReadNodeText(root, "/SessionLogin/WhatsNewURL", false, &whatsNewUrl_);
        ReadNodeText(root, "/SessionLogin/ClientUpgradeURL", false, &clientUpgradeUrl_);
        ReadNodeText(root, "/SessionLogin/NewClientSetupURL", false, &newClientSetupUrl_);
        hr = ReadNodeCount(root, "/SessionLogin/NewClientPackageSizeBytes", false,
                           &newClientPackageSizeBytes_);
        if (Failed(hr))
            return hr;
        ReadNodeText(root, "/SessionLogin/ForceUpdate", false, &text);
        forceUpdate_ = IsYes(text);
        ReadNodeText(root, "/SessionLogin/ImageServer", false, &text);
        imageServer_ = "http://" + text;
        sessionId_ = std::move(sessionId);
        isLoggedIn_ = true;
        {
            std::lock_guard lock(uploadTargetMutex_);
            uploadTarget_ = std::make_shared<const UploadTarget>(
                UploadTarget{imageServer_, sessionId_, UserAgent()});
        }

        if (keepAliveInterval_->load() > 0)
            keepAlive_ =
                KeepAliveWorker::Start({httpBase_, sessionId_, UserAgent()}, keepAliveInterval_);

        return GetAllOptions();
    });
}

// Local state ends before the request is sent, so a failed request still leaves the connection
// logged out. A second Logout then gets E_UNEXPECTED.
HRESULT CLumetraConnection::Logout() {
    return LoggedInRequest("Logout", [&] {
        isLoggedIn_ = false;
        // Stopped before SessionLogout goes out, so the worker does not go on using a session that
        // is being ended.
        StopKeepAlive();
        {
            std::lock_guard lock(uploadTargetMutex_);
            // Drops only the connection's own reference. An upload under way finishes with the
            // target it holds, while its next retry finds null and ends as not logged in.
            uploadTarget_ = nullptr;
        }

        Request request("Logout", "SessionLogout", "?sid=" + sessionId_, kShortQueryLength);
        request.accept100 = true;
        XmlDocument answer;
        HRESULT hr = RunRequest(request, &answer);
        if (Failed(hr))
            return hr;

        // The query above is built from sessionId_, so clearing has to come after it. When the
        // request fails these fields keep their values, but SessionField no longer hands them out
        // because isLoggedIn_ is false.
        sessionId_.clear();
        clientSoftwareVersion_.clear();
        softwareVersionAction_ = 0;
        serverInfoText_.clear();
        imageServer_.clear();
        optionsDocument_ = XmlDocument();
        return S_OK;
    });
}

void CLumetraConnection::StopKeepAlive() {
    // There is no worker if the interval was 0 at login. The reset after Stop makes a repeated
    // call do nothing.
    if (keepAlive_) {
        keepAlive_->Stop();
        keepAlive_.reset();
    }
}

HRESULT CLumetraConnection::put_KeepAliveIntervalMinutes(LONG minutes) {
    // One comparison covers both ends of the range: -1 converts to 4294967295 and is refused like
    // 257, while 0 and 256 pass.
    if (static_cast<ULONG>(minutes) > kMaxKeepAliveMinutes)
        return E_INVALIDARG;
    keepAliveInterval_->store(minutes);
    return S_OK;
}

HRESULT CLumetraConnection::get_KeepAliveIntervalMinutes(LONG* minutes) {
    if (!minutes)
        return E_INVALIDARG;
    *minutes = keepAliveInterval_->load();
    return S_OK;
}

// Serves all the session getters. The output is emptied before the login check, so a refused call
// leaves no stale value in it, and the field is taken by reference and read only once the check
// has passed.
template <class T>
HRESULT CLumetraConnection::SessionField(const T& field, const char* method, T* out) {
    if (!out)
        return E_INVALIDARG;
    *out = T{};
    return Guarded([&] {
        if (!isLoggedIn_) {
            ReportMessage(MSG_NOT_LOGGED_IN, method, kSiteState);
            return E_UNEXPECTED;
        }
        *out = field;
        return S_OK;
    });
}

HRESULT CLumetraConnection::get_SessionID(std::string* id) {
    return SessionField(sessionId_, "get_SessionID", id);
}
HRESULT CLumetraConnection::get_ClientSoftwareVersion(std::string* version) {
    return SessionField(clientSoftwareVersion_, "get_ClientSoftwareVersion", version);
}
HRESULT CLumetraConnection::get_ServerInfoText(std::string* text) {
    return SessionField(serverInfoText_, "get_ServerInfoText", text);
}
// Despite its name, this returns the number read from SwVersionAction, not something taken from
// the SwInfo text.
HRESULT CLumetraConnection::get_ServerInfoTextAction(LONG* action) {
    return SessionField(softwareVersionAction_, "get_ServerInfoTextAction", action);
}
HRESULT CLumetraConnection::get_ImageServer(std::string* server) {
    return SessionField(imageServer_, "get_ImageServer", server);
}
HRESULT CLumetraConnection::get_WhatsNewURL(std::string* url) {
    return SessionField(whatsNewUrl_, "get_WhatsNewURL", url);
}
HRESULT CLumetraConnection::get_ClientUpgradeURL(std::string* url) {
    return SessionField(clientUpgradeUrl_, "get_ClientUpgradeURL", url);
}
HRESULT CLumetraConnection::get_NewClientSetupURL(std::string* url) {
    return SessionField(newClientSetupUrl_, "get_NewClientSetupURL", url);
}
HRESULT CLumetraConnection::get_NewClientPackageSizeBytes(LONG* bytes) {
    return SessionField(newClientPackageSizeBytes_, "get_NewClientPackageSizeBytes", bytes);
}
// Field and output share the template type T, so the bool has to be converted first. The temporary
// lives until SessionField returns.
HRESULT CLumetraConnection::get_ForceUpdate(VARIANT_BOOL* force) {
    return SessionField(ToVariantBool(forceUpdate_), "get_ForceUpdate", force);
}

// Needs no login: Login stores the service before sending its request and Logout does not clear
// it. E_POINTER means that none has been stored yet.
HRESULT CLumetraConnection::get_CurrentService(ILumetraService** service) {
    if (!service)
        return E_INVALIDARG;
    *service = nullptr;
    if (!currentService_)
        return E_POINTER;
    return currentService_.CopyTo(service);
}

HRESULT CLumetraConnection::get_CurrentServiceLanguage(ILumetraServiceLanguage** language) {
    if (!language)
        return E_INVALIDARG;
    *language = nullptr;
    if (!currentLanguage_)
        return E_POINTER;
    return currentLanguage_.CopyTo(language);
}

} // namespace lumetra::net

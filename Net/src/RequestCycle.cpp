// The request cycle and the reporters of the connection: how every request
// of the protocol is built, sent and checked, and how failures reach the
// caller (status, error box, log line, error information).
#include "Connection.h"
#include "Messages.h"
#include "catalogue/CatalogueCollection.h"
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "channel/UserAgent.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Platform.h"
#include "lumetra/Report.h"
#include "lumetra/Text.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <thread>

namespace lumetra::net {

namespace {

// Long enough for a service that restarts to listen again.
constexpr std::chrono::seconds kRetryPause{1};

// Site numbers tell the reporting places of one operation apart.
enum Site {
    kSiteState = 1,
    kSiteHttp = 2,
    kSiteParse = 3,
    kSiteServerStatus = 4,
    kSiteCreate = 5,
    kSiteTooLong = 6
};

// User-Agent first; a GET then asks every cache on the way for a fresh
// answer, a POST announces its body instead.
HRESULT SetRequestHeaders(HttpRequest& http, const std::string& userAgent, bool post) {
    HRESULT hr = http.setRequestHeader("User-Agent", userAgent);
    if (Failed(hr) || post)
        return hr;
    if (Failed(hr = http.setRequestHeader("Pragma", "no-cache")))
        return hr;
    return http.setRequestHeader("Cache-Control", "no-cache");
}

} // namespace

// Composed on first use and kept in userAgent_, so later calls return the same text while that
// member holds a value. The result is a reference to the member; Login copies it into the upload
// target and the keep-alive data instead of sharing it.
const std::string& CLumetraConnection::UserAgent() {
    if (!userAgent_)
        userAgent_ = ComposeUserAgent(CurrentUserAgentFacts(userAgentSuffix_));
    return *userAgent_;
}

// Clears the last service status first, so a call that fails before reaching the server does not
// show the code of an earlier one. The login check runs before body, and Guarded turns an
// exception from either into E_POINTER.
HRESULT CLumetraConnection::LoggedInRequest(const char* method,
                                            const std::function<HRESULT()>& body) {
    return Guarded([&] {
        lastZorvStatus_ = 0;
        if (!isLoggedIn_) {
            ReportMessage(MSG_NOT_LOGGED_IN, method, kSiteState);
            return E_UNEXPECTED;
        }
        return body();
    });
}

// The null check sits inside the login check: without a login a null order yields the reported
// E_UNEXPECTED, and only with one the unreported E_INVALIDARG.
HRESULT CLumetraConnection::OrderRequest(const char* method, ILumetraOrder* order,
                                         const std::function<HRESULT()>& body) {
    return LoggedInRequest(method, [&] { return order ? body() : E_INVALIDARG; });
}

HRESULT CLumetraConnection::RunRequest(const Request& request, XmlDocument* answer,
                                       bool* transportFailed) {
    bool unsent = false;
    HRESULT hr = RunRequestOnce(request, answer, transportFailed, &unsent);
    if (!unsent || !request.retriedWhenUnsent || request.body)
        return hr;
    std::this_thread::sleep_for(kRetryPause);
    return RunRequestOnce(request, answer, transportFailed, &unsent);
}

HRESULT CLumetraConnection::RunRequestOnce(const Request& request, XmlDocument* answer,
                                           bool* transportFailed, bool* unsent) {
    *unsent = false;
    if (transportFailed)
        *transportFailed = false;
    lastZorvStatus_ = 0;

    std::unique_ptr<HttpRequest> http(new (std::nothrow) HttpRequest);
    if (!http) {
        if (request.reportCreationFailure)
            ReportMessage(MSG_CANNOT_CREATE_REQUEST, request.method, kSiteCreate);
        return E_OUTOFMEMORY;
    }

    const std::string& base = request.base == Base::Http    ? httpBase_
                              : request.base == Base::Https ? httpsBase_
                                                            : request.explicitBase;
    SecretText url;
    HRESULT hr = ComposeSecretScriptUrl(base, request.script, request.query,
                                        request.secretQuery.view(), request.queryLimit, &url);
    if (hr == kUrlTooLong) {
        ReportMessage(MSG_REQUEST_TOO_LONG, request.method, kSiteTooLong);
        return E_INVALIDARG;
    }
    if (Failed(hr))
        return hr;

    const bool post = request.body != nullptr;
    hr = http->open(post ? "POST" : "GET", url.view());
    if (Failed(hr))
        return hr;
    http->setDeadline(request.deadline);
    http->setAbortFlag(request.abortFlag);
    http->setMeter(request.meter);
    if (!request.reportedScript.empty()) {
        std::string reported;
        if (Failed(hr = ComposeScriptUrl(base, request.reportedScript, "", 0, &reported)))
            return hr;
        http->setReportedUrl(reported);
    }
    hr =
        SetRequestHeaders(*http, request.userAgent.empty() ? UserAgent() : request.userAgent, post);
    if (Failed(hr))
        return hr;
    LONG length = 0;
    if (post) {
        std::string type;
        if (Failed(hr = request.body->get_ContentLength(&length)))
            return hr;
        if (Failed(hr = request.body->get_ContentType(&type)))
            return hr;
        if (Failed(hr = http->setRequestHeader("Content-Length", Format("%d", length))))
            return hr;
        if (Failed(hr = http->setRequestHeader("Content-Type", type)))
            return hr;
    }

    if (post) {
        // The body goes from the encoder straight into the request, piece by
        // piece: a large image is never held in memory as a whole.
        ILumetraFormDataEncoder* body = request.body;
        hr = http->send(
            [body](char* buffer, std::size_t size, std::size_t* written) {
                ULONG got = 0;
                HRESULT read = body->Read(
                    buffer, static_cast<ULONG>(std::min<std::size_t>(size, UINT32_MAX)), &got);
                *written = got;
                return read;
            },
            static_cast<std::uint64_t>(length));
    } else {
        hr = http->send();
    }
    if (Failed(hr)) {
        // A body that could not be read was never a transport failure: the
        // encoder has said why.
        if (http->bodySourceFailed())
            return hr;
        if (transportFailed)
            *transportFailed = !http->answerArrived();
        *unsent =
            !http->answerArrived() && (hr == NET_E_CANNOT_CONNECT || hr == NET_E_CONNECTION_RESET ||
                                       hr == NET_E_CONNECTION_ABORTED);
        // Not reported by box or log; the caller still learns what happened.
        SetErrorInfo({kConnectionProgId, PrintableText(http->transportError()), std::nullopt});
        return hr;
    }
    if (request.repaintAfterSend)
        RepaintActiveWindow();

    long status = 0;
    hr = http->status(&status);
    if (Failed(hr))
        return hr;
    if (status != 200) {
        std::string reason;
        hr = http->statusText(&reason);
        if (Failed(hr))
            return hr;
        ReportHttpError(status, reason, http->reportedUrl(), request.method, kSiteHttp);
        return E_FAIL;
    }

    XmlDocument document;
    hr = http->responseXML(&document);
    if (Failed(hr))
        return hr;
    if (document.isNull())
        return E_NOINTERFACE;

    const ParseError& error = document.parseError();
    if (error.errorCode != 0) {
        std::string reason = error.reason.substr(0, error.reason.find_first_of("\r\n"));
        std::string where = UrlWithoutQuery(error.url);
        ReportError("CheckForParsingError", kSiteParse,
                    Format(LoadMessage(MSG_XML_PARSE_ERROR),
                           static_cast<unsigned long>(static_cast<std::uint32_t>(error.errorCode)),
                           error.line, error.linepos, reason.c_str(), where.c_str()));
        return E_FAIL;
    }

    LONG serviceStatus = 0;
    hr = ReadNodeLong(document.asNode(),
                      Format("/%s/Status", request.answerRoot ? request.answerRoot : request.name),
                      true, &serviceStatus);
    lastZorvStatus_ = serviceStatus;
    if (Failed(hr))
        return E_FAIL;
    if (serviceStatus != 0 && !(request.accept100 && serviceStatus == 100)) {
        ReportServerStatus(serviceStatus, request.name, request.method, kSiteServerStatus,
                           request.boxServerStatus);
        return E_FAIL;
    }
    *answer = std::move(document);
    return S_OK;
}

void CLumetraConnection::ReportError(const char* method, int site, const std::string& message,
                                     bool box, LONG serviceStatus) {
    // A message may quote the peer (a reason phrase, a parser's words about
    // its document): nothing it sent may drive a terminal or split a log line.
    std::string text =
        PrintableText(Format("CLumetraConnection::%s(%d) : %s", method, site, message.c_str()));
    if (box)
        ShowErrorBox(text);
    TrimTrailingWhitespace(text);
    if (!AppendLogLine(text) && box)
        ShowErrorBox(text);
    SetErrorInfo({kConnectionProgId, text, std::nullopt, serviceStatus});
}

// Gives "HTTP 404 :: Not Found :: " and the URL without its query. With an empty reason the URL is
// left out as well, leaving "HTTP 404".
void CLumetraConnection::ReportHttpError(long status, const std::string& reason,
                                         const std::string& url, const char* method, int site) {
    std::string message = Format("HTTP %ld", status);
    if (!reason.empty())
        message += " :: " + reason + " :: " + UrlWithoutQuery(url);
    ReportError(method, site, message);
}

void CLumetraConnection::ReportServerStatus(LONG status, const std::string& requestName,
                                            const char* method, int site, bool box) {
    std::string message = Format("ZORV %d", status);
    if (!requestName.empty())
        message += " (" + requestName + ")";
    ReportError(method, site, message, box, status);
}

void CLumetraConnection::ReportMessage(int messageId, const char* method, int site) {
    const char* text = LoadMessage(messageId);
    // LoadMessage may return null, and a std::string must not be built from a null pointer, hence
    // the fallback text.
    ReportError(method, site, text ? text : "Unknown Error");
}

} // namespace lumetra::net

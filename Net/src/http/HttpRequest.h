// One synchronous HTTP request over libcurl, used once: open, headers, send,
// then status, reason phrase and the answer as an XML document.
#pragma once

#include "lumetra/SecretText.h"
#include "lumetra/Status.h"
#include "upload/TransferMeter.h"
#include "xml/XmlDocument.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumetra::net {

class HttpRequest {
public:
    // Supplies the next bytes of a POST body; returns the count written to
    // `buffer` (0 at the end) or a negative status to abort the transfer.
    using BodySource = std::function<HRESULT(char* buffer, std::size_t size, std::size_t* written)>;

    // Answers beyond this size are refused: service answers are small
    // documents, and a runaway peer must not exhaust memory.
    static constexpr std::size_t kMaxResponseBytes = 32u << 20;

    HttpRequest();
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    // A transfer under way ends with E_ABORT soon after `*flag` turns true.
    void setAbortFlag(const std::atomic<bool>* flag) { abortFlag_ = flag; }
    // The body's bytes sent so far and its size go to `meter` while it runs.
    void setMeter(TransferMeter* meter) { meter_ = meter; }
    // Whether the whole request must end within the configured deadline
    // (GetNetTimeouts); an upload runs as long as its rate holds up.
    void setDeadline(bool deadline) { deadline_ = deadline; }

    // The address is kept in secret text: its query may hold a password.
    HRESULT open(const std::string& method, std::string_view url);
    // The address that error texts and the answer's document quote for this
    // request; by default the URL without its query. A URL whose path holds
    // a secret (the upload's session) names a stand-in here.
    void setReportedUrl(std::string url) { reportedUrl_ = std::move(url); }
    const std::string& reportedUrl() const { return reportedUrl_; }
    HRESULT setRequestHeader(const std::string& name, const std::string& value);
    HRESULT send();
    HRESULT send(std::string body);
    HRESULT send(BodySource source, std::uint64_t length);

    HRESULT status(long* status) const;
    HRESULT statusText(std::string* text) const;
    HRESULT responseXML(XmlDocument* document) const;

    // curl's words for the last failed send, quoting only the reported URL.
    const std::string& transportError() const { return transportError_; }
    // A final status line came back: the peer has answered, though the
    // answer may have been cut off or refused as too large.
    bool answerArrived() const { return answerArrived_; }
    // The last send failed because the body source did, not the transport.
    bool bodySourceFailed() const { return bodySourceFailed_; }

private:
    HRESULT perform();

    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string method_;
    SecretText url_;
    std::string reportedUrl_;
    std::vector<std::pair<std::string, std::string>> headers_;
    const std::atomic<bool>* abortFlag_ = nullptr;
    TransferMeter* meter_ = nullptr;
    bool deadline_ = true;
    bool sent_ = false;
    long status_ = 0;
    std::string statusText_;
    // Answers quote passwords (a new customer's account): wiped like the address.
    SecretText body_;
    std::string transportError_;
    bool bodySourceFailed_ = false;
    bool answerArrived_ = false;
};

// Maps a curl result to a status; one place for the whole module.
HRESULT StatusFromCurl(int curlCode);

// Statuses of transport failures, in the numbering the service's other
// clients use for the same conditions.
inline constexpr HRESULT NET_E_TIMEOUT = static_cast<HRESULT>(0x80072EE2u);
inline constexpr HRESULT NET_E_NAME_NOT_RESOLVED = static_cast<HRESULT>(0x80072EE7u);
inline constexpr HRESULT NET_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80072EFDu);
inline constexpr HRESULT NET_E_CONNECTION_ABORTED = static_cast<HRESULT>(0x80072EFEu);
inline constexpr HRESULT NET_E_CONNECTION_RESET = static_cast<HRESULT>(0x80072EFFu);
inline constexpr HRESULT NET_E_INVALID_URL = static_cast<HRESULT>(0x80072EE5u);
inline constexpr HRESULT NET_E_SECURE_FAILURE = static_cast<HRESULT>(0x80072F8Fu);
inline constexpr HRESULT NET_E_RESPONSE_TOO_LARGE = static_cast<HRESULT>(0x80072F76u);

// The URL without its query string: reports never quote a query.
std::string UrlWithoutQuery(const std::string& url);

} // namespace lumetra::net

#include "http/HttpRequest.h"

#include "http/WipingAllocators.h"
#include "lumetra/Platform.h"

#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>
#include <new>
#include <string.h>

namespace lumetra::net {

namespace {

struct CurlFree {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, InitCurlWithWipingAllocators);
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty())
        return;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
        text.replace(at, what.size(), with);
}

constexpr const char* kSystemCaFolder = "/etc/ssl/certs";
constexpr long kUploadBufferBytes = 512 * 1024;

} // namespace

struct HttpRequest::Handle {
    std::unique_ptr<CURL, CurlFree> curl;
    std::unique_ptr<curl_slist, SlistFree> headers;
    BodySource source;
    HRESULT sourceStatus = S_OK;
    bool tooLarge = false;
    bool outOfMemory = false; // no pages for the answer
    char errorBuffer[CURL_ERROR_SIZE] = "";
};

std::string UrlWithoutQuery(const std::string& url) {
    return url.substr(0, url.find('?'));
}

// Codes not listed become E_FAIL. A write error from the size limit and a failed body source are
// reported by perform before it gets here.
HRESULT StatusFromCurl(int code) {
    switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
        return S_OK;
    case CURLE_OUT_OF_MEMORY:
        return E_OUTOFMEMORY;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NET_E_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NET_E_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT:
        return NET_E_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return NET_E_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
        return NET_E_SECURE_FAILURE;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return NET_E_CONNECTION_ABORTED;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return NET_E_CONNECTION_RESET;
    case CURLE_ABORTED_BY_CALLBACK:
        return E_ABORT;
    default:
        return E_FAIL;
    }
}

HttpRequest::HttpRequest() : handle_(std::make_unique<Handle>()) {
    GlobalInit();
}

HttpRequest::~HttpRequest() = default;

HRESULT HttpRequest::open(const std::string& method, std::string_view url) {
    if (method != "GET" && method != "POST")
        return E_INVALIDARG;
    if (url.empty())
        return E_INVALIDARG;
    method_ = method;
    url_.assign(url);
    reportedUrl_ = std::string(url.substr(0, url.find('?')));
    headers_.clear();
    sent_ = false;
    return S_OK;
}

HRESULT HttpRequest::setRequestHeader(const std::string& name, const std::string& value) {
    if (method_.empty() || sent_)
        return E_UNEXPECTED;
    // A line break in a header would split it into two on the wire.
    auto unsafe = [](const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; };
    if (name.empty() || unsafe(name) || unsafe(value) || name.find(':') != std::string::npos)
        return E_INVALIDARG;
    headers_.emplace_back(name, value);
    return S_OK;
}

HRESULT HttpRequest::send() {
    return send(BodySource{}, 0);
}

HRESULT HttpRequest::send(std::string body) {
    // std::function needs a copyable callable, so the body and the read position sit behind shared
    // pointers; copies of the source then advance one common offset.
    auto data = std::make_shared<std::string>(std::move(body));
    auto offset = std::make_shared<std::size_t>(0);
    std::uint64_t length = data->size();
    return send(
        [data, offset](char* buffer, std::size_t size, std::size_t* written) {
            std::size_t n = std::min(size, data->size() - *offset);
            std::memcpy(buffer, data->data() + *offset, n);
            *offset += n;
            *written = n;
            return S_OK;
        },
        length);
}

HRESULT HttpRequest::send(BodySource source, std::uint64_t length) {
    if (method_.empty() || sent_)
        return E_UNEXPECTED;
    sent_ = true;
    CURL* curl = curl_easy_init();
    if (!curl)
        return E_OUTOFMEMORY;
    handle_->curl.reset(curl);

    curl_slist* list = nullptr;
    auto append = [&list](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (!next)
            return false;
        list = next;
        return true;
    };
    bool ok = true;
    for (const auto& [name, value] : headers_)
        ok = ok && append(value.empty() ? name + ";" : name + ": " + value);
    // curl would announce large bodies with "Expect: 100-continue" and wait.
    if (method_ == "POST")
        ok = ok && append("Expect:");
    handle_->headers.reset(list);
    if (!ok)
        return E_OUTOFMEMORY;

    NetTimeouts timeouts = GetNetTimeouts();
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, handle_->headers.get());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, handle_->errorBuffer);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeouts.lowSpeedSeconds);
    if (deadline_)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeouts.requestSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    std::string caFile = GetExtraCaFile();
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCaFolder);
    }

    curl_easy_setopt(
        curl, CURLOPT_HEADERFUNCTION, +[](char* data, size_t size, size_t n, void* self) {
            auto* request = static_cast<HttpRequest*>(self);
            std::string_view line(data, size * n);
            // A status line starts every response, interim ones included: keep the last.
            if (line.starts_with("HTTP/")) {
                auto firstSpace = line.find(' ');
                // Interim answers (1xx) come before the real one.
                if (firstSpace != std::string_view::npos && firstSpace + 1 < line.size() &&
                    line[firstSpace + 1] != '1')
                    request->answerArrived_ = true;
                auto secondSpace = line.find(' ', firstSpace + 1);
                std::string_view reason = secondSpace == std::string_view::npos
                                              ? std::string_view{}
                                              : line.substr(secondSpace + 1);
                while (!reason.empty() && (reason.back() == '\r' || reason.back() == '\n'))
                    reason.remove_suffix(1);
                request->statusText_ = std::string(reason);
            }
            return size * n;
        });
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* self) {
            auto* request = static_cast<HttpRequest*>(self);
            std::size_t bytes = size * n;
            if (request->body_.size() + bytes > kMaxResponseBytes) {
                request->handle_->tooLarge = true;
                return std::size_t{0}; // ends the transfer with a write error
            }
            try {
                request->body_.append(std::string_view(data, bytes));
            } catch (const std::bad_alloc&) {
                request->handle_->outOfMemory = true;
                return std::size_t{0};
            }
            return bytes;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
    if (abortFlag_ || meter_) {
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        curl_easy_setopt(
            curl, CURLOPT_XFERINFOFUNCTION,
            +[](void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded) {
                auto* request = static_cast<HttpRequest*>(self);
                if (TransferMeter* meter = request->meter_) {
                    meter->total = static_cast<std::uint64_t>(std::max<curl_off_t>(uploadTotal, 0));
                    meter->sent = static_cast<std::uint64_t>(std::max<curl_off_t>(uploaded, 0));
                }
                return request->abortFlag_ && request->abortFlag_->load() ? 1 : 0;
            });
    }

    if (method_ == "POST") {
        handle_->source = std::move(source);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        // Large pieces keep a big body flowing at the speed of the disk.
        curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
        curl_easy_setopt(
            curl, CURLOPT_READFUNCTION, +[](char* buffer, size_t size, size_t n, void* h) {
                auto* handle = static_cast<Handle*>(h);
                std::size_t written = 0;
                if (!handle->source)
                    return std::size_t{0};
                HRESULT hr = handle->source(buffer, size * n, &written);
                if (Failed(hr)) {
                    handle->sourceStatus = hr;
                    return static_cast<std::size_t>(CURL_READFUNC_ABORT);
                }
                return written;
            });
        curl_easy_setopt(curl, CURLOPT_READDATA, handle_.get());
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    }
    return perform();
}

HRESULT HttpRequest::perform() {
    CURLcode code = curl_easy_perform(handle_->curl.get());
    if (code != CURLE_OK) {
        std::string words =
            handle_->errorBuffer[0] ? handle_->errorBuffer : curl_easy_strerror(code);
        if (handle_->tooLarge) {
            transportError_ = "The answer is larger than the limit of " +
                              std::to_string(kMaxResponseBytes >> 20) + " MiB";
            return NET_E_RESPONSE_TOO_LARGE;
        }
        if (handle_->outOfMemory) {
            transportError_ = "Not enough memory for the answer";
            return E_OUTOFMEMORY;
        }
        if (Failed(handle_->sourceStatus)) {
            bodySourceFailed_ = true;
            transportError_ = "The request body could not be read";
            return handle_->sourceStatus;
        }
        // curl's message may quote the URL: it names the reported one instead.
        std::string_view url = url_.view();
        std::string_view address = url.substr(0, url.find('?'));
        // No plain copy of the query is made, and curl's words are wiped
        // to their capacity: replacing shortens them in place.
        ReplaceAll(words, url, reportedUrl_);
        ReplaceAll(words, address, reportedUrl_);
        ReplaceAll(words, url.substr(address.size()), "");
        transportError_ = words + " :: " + reportedUrl_;
        words.resize(words.capacity());
        WipeString(&words);
        explicit_bzero(handle_->errorBuffer, sizeof handle_->errorBuffer);
        return StatusFromCurl(code);
    }
    long status = 0;
    curl_easy_getinfo(handle_->curl.get(), CURLINFO_RESPONSE_CODE, &status);
    status_ = status;
    return S_OK;
}

// Needs a send, but not a successful one: a transport failure does not update status_, so a fresh
// object then still reports 0.
HRESULT HttpRequest::status(long* status) const {
    if (!status)
        return E_INVALIDARG;
    if (!sent_)
        return E_UNEXPECTED;
    *status = status_;
    return S_OK;
}

HRESULT HttpRequest::statusText(std::string* text) const {
    if (!text)
        return E_INVALIDARG;
    if (!sent_)
        return E_UNEXPECTED;
    *text = statusText_;
    return S_OK;
}

HRESULT HttpRequest::responseXML(XmlDocument* document) const {
    if (!document)
        return E_INVALIDARG;
    if (!sent_)
        return E_UNEXPECTED;
    *document = XmlDocument::Parse(body_.view(), reportedUrl_);
    return S_OK;
}

} // namespace lumetra::net

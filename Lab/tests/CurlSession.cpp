/*
 * Runs libcurl transfers and collects each outcome in a CurlResult. perform() clears the options
 * of the last transfer, points the callbacks at a local result, lets the caller's function add to
 * or override the defaults, and only then transfers. Header lists made by headers() stay in the
 * session because libcurl uses the caller's list without copying it.
 */
#include "CurlSession.h"

#include <stdexcept>

namespace lumetra::lab::test {

namespace {

// Returning any count other than size * count would make libcurl abort the transfer; `data` has no
// terminating zero, hence the explicit length.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<CurlResult*>(user)->body.append(data, size * count);
    return size * count;
}

// libcurl calls this once per complete header line, status line and closing empty line included.
std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<CurlResult*>(user)->headerLines.emplace_back(data, size * count);
    return size * count;
}

} // namespace

CurlSession::CurlSession() : easy_(curl_easy_init()) {
    if (!easy_) {
        throw std::runtime_error("curl_easy_init failed");
    }
}

CurlResult CurlSession::perform(const std::string& url,
                                const std::function<void(CURL*)>& configure) {
    CurlResult result;
    // Starts empty because libcurl may write nothing here; it has to outlive the transfer.
    char error[CURL_ERROR_SIZE] = "";
    CURL* easy = easy_.get();
    curl_easy_reset(easy);
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 10L);
    // A hung server fails the test instead of hanging it.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &result);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &result);
    if (configure) {
        configure(easy);
    }
    result.code = curl_easy_perform(easy);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    result.error = error;
    return result;
}

curl_slist* CurlSession::headers(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        // A failed append returns null and leaves the old list intact, so `list` is overwritten
        // only after the check.
        curl_slist* grown = curl_slist_append(list, line.c_str());
        if (grown == nullptr) {
            curl_slist_free_all(list);
            throw std::runtime_error("curl_slist_append failed");
        }
        list = grown;
    }
    lists_.emplace_back(list);
    return list;
}

CurlResult Fetch(const std::string& url, const std::function<void(CURL*)>& configure) {
    CurlSession session;
    return session.perform(url, configure);
}

} // namespace lumetra::lab::test

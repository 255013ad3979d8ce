// A libcurl easy handle for tests; kept across requests so that connections are reused.
#pragma once

#include <curl/curl.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::lab::test {

struct CurlResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::string> headerLines; // as received, CRLF included
    std::string error;
};

class CurlSession {
public:
    CurlSession();
    // Resets the options (not the connection cache), sets the URL, lets `configure` add
    // options, and performs the transfer.
    CurlResult perform(const std::string& url,
                       const std::function<void(CURL*)>& configure = nullptr);
    // Owns a header list until the session goes.
    curl_slist* headers(const std::vector<std::string>& lines);

private:
    struct EasyDeleter {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListDeleter {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    std::unique_ptr<CURL, EasyDeleter> easy_;
    std::vector<std::unique_ptr<curl_slist, ListDeleter>> lists_;
};

// One request on a fresh handle.
CurlResult Fetch(const std::string& url, const std::function<void(CURL*)>& configure = nullptr);

} // namespace lumetra::lab::test

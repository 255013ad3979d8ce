// Owners of libcurl's easy handle and header list.
#pragma once

#include <curl/curl.h>
#include <memory>

namespace orbisend {

struct CurlEasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyFree>;

} // namespace orbisend

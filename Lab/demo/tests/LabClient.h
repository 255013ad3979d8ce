// Plain libcurl requests to a demo lab, for its tests: GETs with a query, multipart form
// posts, raw bodies. Independent of Lumetra.Net on purpose, so that the two are checked
// against each other.
#pragma once

#include <cstdint>
#include <curl/curl.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lumetra::lab::test {

struct HttpResult {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    std::vector<std::string> headers; // "Name: value" lines as received
};

struct FormPart {
    FormPart(std::string name, std::string value, bool isFile = false, std::string fileName = {})
        : name(std::move(name)), value(std::move(value)), isFile(isFile),
          fileName(std::move(fileName)) {}

    std::string name;
    std::string value;    // text, or the file's bytes
    bool isFile = false;  // sent with a file name and image/jpeg
    std::string fileName; // for file parts
};

class LabClient {
public:
    // Trusts `caFile` for https.
    explicit LabClient(std::string caFile);

    HttpResult get(const std::string& url);
    HttpResult postForm(const std::string& url, const std::vector<FormPart>& parts);
    HttpResult postBody(const std::string& url, const std::string& contentType,
                        const std::string& body);
    // Streams a body of `size` bytes from `produce` (called with an offset and a buffer);
    // `produce` returning false aborts the transfer there, as a client that goes away.
    using Producer = std::function<bool(std::uint64_t offset, char* out, std::size_t size)>;
    HttpResult postStream(const std::string& url, const std::string& contentType,
                          std::uint64_t size, Producer produce);

private:
    struct EasyFree {
        void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
    };
    struct ListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };
    struct MimeFree {
        void operator()(curl_mime* mime) const { curl_mime_free(mime); }
    };
    using Easy = std::unique_ptr<CURL, EasyFree>;
    using List = std::unique_ptr<curl_slist, ListFree>;

    Easy start(const std::string& url, HttpResult* result, List* headers,
               const std::vector<std::string>& lines);

    std::string caFile_;
};

// A query value as the client writes it: letters, digits and a few marks stay, every other
// byte becomes %XX (so a space is %20 and a plus sign stays a plus sign).
std::string Encode(const std::string& value);

} // namespace lumetra::lab::test

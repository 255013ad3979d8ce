/*
 * Sends the tests' HTTP requests through libcurl and collects the outcome in an HttpResult: the
 * curl code, the HTTP status, the headers and the body. The request methods share one path:
 * start() creates and configures a new handle, the method adds its body, and the transfer runs to
 * its end before returning. No handle is kept between calls, so a request does not reuse an
 * earlier connection. A transport failure is reported in the code and not thrown, which lets tests
 * examine broken connections.
 */
#include "LabClient.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <stdexcept>

namespace lumetra::lab::test {

namespace {

// curl may deliver a body in many pieces, so they are appended. Returning any other count than it
// passed would make it abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<HttpResult*>(user)->body.append(data, size * count);
    return size * count;
}

// Called once per header line; the line end is stripped so that tests can compare whole lines such
// as "Retry-After: 5". The status line and the empty line that ends the head are stored too.
std::size_t AppendHeader(char* data, std::size_t size, std::size_t count, void* user) {
    std::string line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
        line.pop_back();
    }
    static_cast<HttpResult*>(user)->headers.push_back(line);
    return size * count;
}

// Feeds an upload from a producer function, so a large body never has to be in memory as a whole.
// It only points to the producer, which must live until the transfer ends.
struct Stream {
    std::uint64_t size;
    std::uint64_t offset = 0;
    LabClient::Producer* produce;

    static std::size_t Read(char* out, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Stream*>(user);
        // Limits the piece to the buffer and to what is left: 100000 bytes through a 65536-byte
        // buffer give 65536, then 34464, then 0, which tells curl the body is complete.
        std::size_t piece = static_cast<std::size_t>(
            std::min<std::uint64_t>(size * count, self->size - self->offset));
        if (piece == 0) {
            return 0;
        }
        // A producer that returns false aborts the upload, and the result then carries a curl
        // error.
        if (!(*self->produce)(self->offset, out, piece)) {
            return CURL_READFUNC_ABORT;
        }
        self->offset += piece;
        return piece;
    }
};

} // namespace

LabClient::LabClient(std::string caFile) : caFile_(std::move(caFile)) {
}

// curl keeps the pointers to the result and to the header list, so both must outlive the returned
// handle's transfer.
LabClient::Easy LabClient::start(const std::string& url, HttpResult* result, List* headers,
                                 const std::vector<std::string>& lines) {
    Easy easy(curl_easy_init());
    if (!easy) {
        throw std::runtime_error("curl_easy_init failed");
    }
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for timeouts, which would be unsafe with requests in several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // The asterisk matches every host, so a proxy set in the environment is bypassed.
    curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(e, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 10L);
    // A hung lab fails the test instead of hanging it.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Gives up after 30 s below one byte per second, so a long transfer that keeps moving is not
    // cut off.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, result);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, AppendHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, result);
    curl_slist* list = nullptr;
    for (const std::string& line : lines) {
        list = curl_slist_append(list, line.c_str());
    }
    // curl does not copy the list, so the caller's owner takes it over and frees it later.
    headers->reset(list);
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, list);
    return easy;
}

// An HTTP error such as 503 still yields CURLE_OK, as curl is not told to treat it as a failure.
// Callers have to check code and status separately.
HttpResult LabClient::get(const std::string& url) {
    HttpResult result;
    List headers;
    Easy easy = start(url, &result, &headers, {});
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

HttpResult LabClient::postForm(const std::string& url, const std::vector<FormPart>& parts) {
    HttpResult result;
    List headers;
    // An empty Expect removes the header curl may add to larger posts, which would have it wait
    // for a go-ahead before sending the body.
    Easy easy = start(url, &result, &headers, {"Expect:"});
    std::unique_ptr<curl_mime, MimeFree> mime(curl_mime_init(easy.get()));
    for (const FormPart& part : parts) {
        curl_mimepart* p = curl_mime_addpart(mime.get());
        curl_mime_name(p, part.name.c_str());
        // The explicit length lets values hold null bytes, as image data does.
        curl_mime_data(p, part.value.data(), part.value.size());
        if (part.isFile) {
            curl_mime_filename(p, part.fileName.c_str());
            curl_mime_type(p, "image/jpeg");
        }
    }
    curl_easy_setopt(easy.get(), CURLOPT_MIMEPOST, mime.get());
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

HttpResult LabClient::postBody(const std::string& url, const std::string& contentType,
                               const std::string& body) {
    HttpResult result;
    List headers;
    Easy easy = start(url, &result, &headers, {"Expect:", "Content-Type: " + contentType});
    // curl does not copy this data; the caller's string stays alive because the transfer finishes
    // within this call.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

HttpResult LabClient::postStream(const std::string& url, const std::string& contentType,
                                 std::uint64_t size, Producer produce) {
    HttpResult result;
    List headers;
    Easy easy = start(url, &result, &headers, {"Expect:", "Content-Type: " + contentType});
    Stream stream{size, 0, &produce};
    curl_easy_setopt(easy.get(), CURLOPT_POST, 1L);
    // Announces the full size up front. The cast matters because the option is passed through a
    // variadic function, which does not convert it.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(easy.get(), CURLOPT_READFUNCTION, Stream::Read);
    curl_easy_setopt(easy.get(), CURLOPT_READDATA, &stream);
    result.code = curl_easy_perform(easy.get());
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    return result;
}

// Percent-encodes a query value byte by byte, so a space becomes %20 and "ä" in UTF-8 becomes
// %C3%A4. A plus sign is left alone, which the tests use to show that the lab does not turn it
// into a space.
std::string Encode(const std::string& value) {
    static constexpr const char* kKept = "!#$'()*+,-.:;=?@_~";
    std::string out;
    // Unsigned, because a negative char would be invalid for isalnum and would give a negative
    // index into the hex digits.
    for (unsigned char c : value) {
        if (std::isalnum(c) != 0 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (std::strchr(kKept, c) != nullptr && c != 0) {
            // strchr also finds the terminating null, so without the test for zero a null byte
            // would get here instead of becoming %00.
            out += static_cast<char>(c);
        } else {
            static constexpr const char* kHex = "0123456789ABCDEF";
            out += '%';
            // The high half comes first: an ampersand, 0x26, gives 2 and then 6.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace lumetra::lab::test

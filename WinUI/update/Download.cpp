#include "update/Download.h"

#include "lumetra/UniqueFd.h"
#include "update/CurlEasy.h"

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <lumetra/Platform.h>
#include <mutex>
#include <unistd.h>

namespace orbisend {

using lumetra::UniqueFd;

namespace {

using lumetra::HRESULT;

constexpr long kMaxRedirects = 5;
constexpr const char* kSystemCaFolder = "/etc/ssl/certs";

// Both libcurl callbacks receive this through their user pointer. It borrows the sink and progress
// objects, which is sound because Run performs the transfer before returning.
struct Transfer {
    const Download::Sink* sink;
    const Download::Progress* progress;
    std::uint64_t received = 0;
};

// Only a stop requested by the progress callback becomes E_ABORT. A sink that refuses data shows
// up as a write error and so ends as E_FAIL, like network and HTTP failures.
HRESULT StatusFromCurl(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return lumetra::S_OK;
    case CURLE_ABORTED_BY_CALLBACK:
        return lumetra::E_ABORT;
    case CURLE_OUT_OF_MEMORY:
        return lumetra::E_OUTOFMEMORY;
    default:
        return lumetra::E_FAIL;
    }
}

} // namespace

bool Download::IsWebAddress(std::string_view url) {
    auto startsWith = [url](std::string_view scheme) {
        if (url.size() <= scheme.size())
            return false;
        for (std::size_t i = 0; i < scheme.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
                return false;
        }
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

HRESULT Download::Run(const std::string& url, const Sink& sink, const Progress& progress) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CurlEasy easy(curl_easy_init());
    if (!easy)
        return lumetra::E_OUTOFMEMORY;
    CURL* curl = easy.get();
    Transfer transfer{&sink, &progress};
    const lumetra::NetTimeouts timeouts = lumetra::GetNetTimeouts();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Responses of 400 and above fail the transfer, so an error page is not stored as the
    // download.
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, timeouts.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, timeouts.lowSpeedBytesPerSecond);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, timeouts.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string caFile = lumetra::GetExtraCaFile();
    if (!caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        // CAINFO replaces libcurl's default bundle, so the system folder is named as well to keep
        // its roots usable beside the extra file.
        curl_easy_setopt(curl, CURLOPT_CAPATH, kSystemCaFolder);
    }
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t n, void* self) -> size_t {
            auto* t = static_cast<Transfer*>(self);
            const std::size_t bytes = size * n;
            t->received += bytes;
            if (!(*t->sink)(std::string_view(data, bytes)))
                return CURL_WRITEFUNC_ERROR;
            return bytes;
        });
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(
        curl, CURLOPT_XFERINFOFUNCTION,
        +[](void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) -> int {
            auto* t = static_cast<Transfer*>(self);
            // An empty progress callback is skipped. Nonzero tells libcurl to abort.
            return *t->progress && !(*t->progress)(t->received) ? 1 : 0;
        });
    return StatusFromCurl(curl_easy_perform(curl));
}

HRESULT Download::ToFile(const std::string& url, const std::filesystem::path& file,
                         std::uint64_t maxBytes, const Progress& progress) {
    // An existing file is emptied at once, and a symbolic link as the last path component makes
    // the open fail.
    UniqueFd fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid())
        return lumetra::E_FAIL;
    std::uint64_t written = 0;
    HRESULT hr = Run(
        url,
        [&](std::string_view piece) {
            written += piece.size();
            // The limit is tested before writing: with maxBytes 10 and two pieces of 6, the second
            // makes 12 and is refused whole. Exactly 10 is accepted.
            if (written > maxBytes)
                return false;
            // write may take only part of a piece, so the loop continues from the first unwritten
            // byte.
            for (std::size_t at = 0; at < piece.size();) {
                const ssize_t n = ::write(fd.Get(), piece.data() + at, piece.size() - at);
                if (n <= 0)
                    return false;
                at += static_cast<std::size_t>(n);
            }
            return true;
        },
        progress);
    // Success is reported only once the data has been flushed to storage.
    if (lumetra::Succeeded(hr) && ::fsync(fd.Get()) != 0)
        hr = lumetra::E_FAIL;
    fd.Reset();
    if (lumetra::Failed(hr)) {
        std::error_code ignored;
        // A partial file is removed, and a failed removal leaves the original error in hr.
        std::filesystem::remove(file, ignored);
    }
    return hr;
}

HRESULT Download::ToText(const std::string& url, std::uint64_t maxBytes, std::string* text,
                         const Progress& progress) {
    if (!text)
        return lumetra::E_INVALIDARG;
    text->clear();
    return Run(
        url,
        [&](std::string_view piece) {
            // On refusal, the text keeps the pieces already accepted, so callers must check the
            // result before using it.
            if (text->size() + piece.size() > maxBytes)
                return false;
            text->append(piece);
            return true;
        },
        progress);
}

} // namespace orbisend

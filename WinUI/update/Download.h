// One GET over http or https with libcurl, synchronous, for files the
// program fetches besides the service's answers: the information pane's page
// and a new client's set-up. TLS is verified against the system's
// authorities and the extra CA file (the demo lab's); redirects are followed
// within http and https; an HTTP error status is a failure.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <lumetra/Status.h>
#include <string>
#include <string_view>

namespace orbisend {

class Download {
public:
    // Told the bytes received so far; false stops the transfer (E_ABORT).
    // Called on the downloading thread, at least about once a second.
    using Progress = std::function<bool(std::uint64_t received)>;
    // Takes the next piece of the body; false stops the transfer (E_FAIL).
    using Sink = std::function<bool(std::string_view piece)>;

    // Whether `url` is an http or https address: the only kind the program
    // fetches or hands to the user's browser when a peer names it.
    static bool IsWebAddress(std::string_view url);

    // S_OK, E_ABORT when `progress` stopped it, E_OUTOFMEMORY, else E_FAIL.
    static lumetra::HRESULT Run(const std::string& url, const Sink& sink,
                                const Progress& progress = {});
    // The body into `file` (created or emptied, readable by the user
    // alone), at most `maxBytes`; the file is removed on failure.
    static lumetra::HRESULT ToFile(const std::string& url, const std::filesystem::path& file,
                                   std::uint64_t maxBytes, const Progress& progress = {});
    // The body as text, at most `maxBytes`.
    static lumetra::HRESULT ToText(const std::string& url, std::uint64_t maxBytes,
                                   std::string* text, const Progress& progress = {});
};

} // namespace orbisend

/*
 * Computes the size of a scripted body and writes the status line and headers that announce it.
 * Build relies on BodyLength for the length.
 */
#include "ResponseHead.h"

#include "HttpText.h"

#include <limits>

namespace lumetra::lab {

std::optional<std::uint64_t> ResponseHead::BodyLength(const Response& response) {
    std::uint64_t size = response.body.size();
    // Dividing the maximum avoids overflowing in the test itself, and the zero check avoids
    // dividing by zero. A 3-byte body repeated 4 times with a 10-byte file gives 22.
    if (size != 0 && response.bodyRepeat > std::numeric_limits<std::uint64_t>::max() / size) {
        return std::nullopt;
    }
    std::uint64_t repeated = size * response.bodyRepeat;
    std::uint64_t fileSize = response.file ? response.file->size() : 0;
    if (fileSize > std::numeric_limits<std::uint64_t>::max() - repeated) {
        return std::nullopt;
    }
    return repeated + fileSize;
}

ResponseHead ResponseHead::Build(const Response& response, bool headRequest) {
    // RFC 9110: these statuses never carry content, nor a Content-Length worth trusting.
    bool noContent = (response.status >= 100 && response.status < 200) || response.status == 204 ||
                     response.status == 304;
    ResponseHead head;
    head.hasBody = !noContent && !headRequest;
    std::string& text = head.text;
    text = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    bool lengthGiven = false;
    for (const Header& h : response.headers) {
        // A scripted Content-Length is sent as given, even if it disagrees with the body, and
        // suppresses the computed one.
        lengthGiven = lengthGiven || http::EqualsNoCase(h.name, "Content-Length");
        text += h.name + ": " + h.value + "\r\n";
    }
    if (!noContent && !lengthGiven) {
        text += "Content-Length: " + std::to_string(*BodyLength(response)) + "\r\n";
    }
    text += "\r\n";
    return head;
}

} // namespace lumetra::lab

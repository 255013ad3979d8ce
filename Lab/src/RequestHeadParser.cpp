/*
 * Turns the text of a request head into a recorded request and the framing of its body, refusing
 * malformed input with 400 and well-formed but unsupported input with 501 or 505. Parse splits the
 * head into lines, then handles the request line, the header lines and lastly the framing, which
 * reads the version and headers stored by the earlier steps. The first error ends the work, so the
 * request may be partly filled by then. CheckHost is a separate step for a request already parsed.
 */
#include "RequestHeadParser.h"

#include "HttpText.h"

#include <vector>

namespace lumetra::lab {

namespace {

HeadError BadRequest(std::string detail) {
    return {400, "Bad Request", std::move(detail)};
}

// Raw bytes above 0x7F are let through so that a target a client failed to encode is recorded
// as sent; controls, space and DEL end the target.
bool IsTargetChar(char c) {
    // Where char is signed, a byte such as 0xC3 would compare as negative and be taken for a
    // control; the cast makes it 195.
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7F;
}

bool IsFieldValueChar(char c) {
    auto u = static_cast<unsigned char>(c);
    return c == '\t' || (u >= 0x20 && u != 0x7F);
}

// The views point into `head`, whose buffer must outlive them. Even an empty head gives one
// (empty) line, so Parse can call lines.front() without a check.
std::vector<std::string_view> SplitLines(std::string_view head) {
    std::vector<std::string_view> lines;
    while (true) {
        std::size_t end = head.find("\r\n");
        lines.push_back(head.substr(0, end));
        if (end == std::string_view::npos) {
            return lines;
        }
        head.remove_prefix(end + 2);
    }
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    // Nineteen digits reach at most 9999999999999999999, below the 64-bit limit of
    // 18446744073709551615, so the loop cannot overflow. Leading zeros count towards the 19.
    if (text.empty() || text.size() > 19) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// Checks all three parts before storing one, so a refused line leaves the request as it was.
std::optional<HeadError> ParseRequestLine(std::string_view line, RecordedRequest* request) {
    std::size_t first = line.find(' ');
    // A missing first space carries npos over to `second`, so one test below covers both. In "GET
    // /a HTTP/1.1" the spaces are at 3 and 6, which makes the target the 2 characters from 4.
    std::size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) {
        return BadRequest("request line is not METHOD TARGET VERSION");
    }
    std::string_view method = line.substr(0, first);
    std::string_view target = line.substr(first + 1, second - first - 1);
    std::string_view version = line.substr(second + 1);
    if (!http::IsToken(method)) {
        return BadRequest("bad method");
    }
    if (target.empty()) {
        return BadRequest("empty request target");
    }
    for (char c : target) {
        if (!IsTargetChar(c)) {
            return BadRequest("bad character in request target");
        }
    }
    // The shape is tested apart from the number: "HTTP/1" is malformed and gets 400, while
    // "HTTP/2.0" is well formed and gets 505.
    bool wellFormed = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' &&
                      version[5] <= '9' && version[6] == '.' && version[7] >= '0' &&
                      version[7] <= '9';
    if (!wellFormed) {
        return BadRequest("bad HTTP version");
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0") {
        return HeadError{505, "HTTP Version Not Supported", "only HTTP/1.0 and HTTP/1.1"};
    }
    request->method = method;
    request->target = target;
    request->version = version;
    return std::nullopt;
}

std::optional<HeadError> ParseHeaderLine(std::string_view line, RecordedRequest* request) {
    if (line.empty() || line.front() == ' ' || line.front() == '\t') {
        return BadRequest("folded or empty header line");
    }
    // Only the first colon separates, so "Host: localhost:8080" keeps its port in the value.
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return BadRequest("header line without a colon");
    }
    std::string_view name = line.substr(0, colon);
    if (!http::IsToken(name)) {
        return BadRequest("bad header name");
    }
    std::string_view value = http::TrimBlanks(line.substr(colon + 1));
    for (char c : value) {
        if (!IsFieldValueChar(c)) {
            return BadRequest("bad character in header value");
        }
    }
    request->headers.push_back({std::string(name), std::string(value)});
    return std::nullopt;
}

// Scans all headers before deciding, because the result must not depend on their order. Relies on
// `framing` holding its defaults: a request with neither length nor coding leaves Body::None in
// place.
std::optional<HeadError> ParseFraming(const RecordedRequest& request, RequestFraming* framing) {
    std::optional<std::uint64_t> length;
    std::string codings;
    bool hasTransferEncoding = false;
    bool close = false;
    bool keepAlive = false;
    for (const Header& h : request.headers) {
        if (http::EqualsNoCase(h.name, "Content-Length")) {
            auto value = ParseDecimal(h.value);
            // A repeated Content-Length is accepted when the numbers agree, so "5" and "05" pass
            // together but "5" and "6" do not.
            if (!value || (length && *length != *value)) {
                return BadRequest("bad Content-Length");
            }
            length = value;
        } else if (http::EqualsNoCase(h.name, "Transfer-Encoding")) {
            // Several Transfer-Encoding lines count as one list: "gzip" and then "chunked" become
            // "gzip,chunked", which is refused with 501 below.
            codings += hasTransferEncoding ? "," + h.value : h.value;
            hasTransferEncoding = true;
        } else if (http::EqualsNoCase(h.name, "Connection")) {
            close = close || http::ListContains(h.value, "close");
            keepAlive = keepAlive || http::ListContains(h.value, "keep-alive");
        } else if (http::EqualsNoCase(h.name, "Expect")) {
            framing->expectContinue = http::EqualsNoCase(h.value, "100-continue");
        }
    }
    // Both framings at once is how requests are smuggled past proxies: refuse it.
    if (hasTransferEncoding && length) {
        return BadRequest("both Content-Length and Transfer-Encoding");
    }
    if (hasTransferEncoding) {
        if (!http::EqualsNoCase(http::TrimBlanks(codings), "chunked")) {
            return HeadError{501, "Not Implemented", "only the chunked transfer coding"};
        }
        framing->body = RequestFraming::Body::Chunked;
    } else if (length && *length > 0) {
        framing->body = RequestFraming::Body::Length;
        framing->length = *length;
    }
    bool http11 = request.version == "HTTP/1.1";
    // "close" wins over "keep-alive" when both are sent. Without either, HTTP/1.1 keeps the
    // connection and HTTP/1.0 ends it.
    framing->keepAlive = !close && (http11 || keepAlive);
    framing->expectContinue = framing->expectContinue && http11;
    return std::nullopt;
}

} // namespace

std::optional<HeadError> RequestHeadParser::Parse(std::string_view head, RecordedRequest* request,
                                                  RequestFraming* framing) {
    *framing = RequestFraming{};
    std::vector<std::string_view> lines = SplitLines(head);
    for (std::string_view line : lines) {
        // SplitLines has used up every CRLF pair, so a CR or LF still inside a line stands alone.
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            return BadRequest("bare CR or LF in the head");
        }
    }
    // Unlike `framing`, the request is not reset: headers are appended to those it already holds,
    // so callers pass a fresh one.
    if (auto error = ParseRequestLine(lines.front(), request)) {
        return error;
    }
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (auto error = ParseHeaderLine(lines[i], request)) {
            return error;
        }
    }
    if (auto error = ParseFraming(*request, framing)) {
        return error;
    }
    request->chunked = framing->body == RequestFraming::Body::Chunked;
    return std::nullopt;
}

std::optional<HeadError> RequestHeadParser::CheckHost(const RecordedRequest& request) {
    // Counts header lines, not their contents: a Host header with an empty value is still present.
    std::size_t hosts = request.headerValues("Host").size();
    if (hosts > 1) {
        return BadRequest("more than one Host header");
    }
    if (hosts == 0 && request.version == "HTTP/1.1") {
        return BadRequest("no Host header");
    }
    return std::nullopt;
}

} // namespace lumetra::lab

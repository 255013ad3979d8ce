// Feeds arbitrary bytes to the raw server's request reading: the head up to
// its empty line goes to the head parser, the rest to the chunked decoder in
// pieces whose size the first byte picks, as a connection would hand them on.
// Any crash, sanitizer report, hang or excessive memory use is a finding.
#include "ChunkedDecoder.h"
#include "RequestHeadParser.h"

#include <cstdint>
#include <string>
#include <string_view>

using namespace lumetra::lab;

namespace {

void Decode(std::string_view body, std::size_t step) {
    ChunkedDecoder decoder;
    std::string data, pending;
    for (std::size_t at = 0; at < body.size() && !decoder.done() && !decoder.failed(); at += step) {
        pending += body.substr(at, step);
        pending.erase(0, decoder.feed(pending, &data));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t step = 1 + bytes[0] % 64;
    std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::size_t end = input.find("\r\n\r\n");
    std::string_view head = input.substr(0, end);
    std::string_view body =
        end == std::string_view::npos ? std::string_view{} : input.substr(end + 4);

    RecordedRequest request;
    RequestFraming framing;
    if (!RequestHeadParser::Parse(head, &request, &framing))
        RequestHeadParser::CheckHost(request);
    // The decoder is offered every body, chunked or not: its own syntax is
    // what is under test.
    Decode(body, step);
    return 0;
}

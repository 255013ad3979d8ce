// Feeds arbitrary bytes to the demo lab's form reading: the first line is
// the request's content type (and a file name to decode), the rest the body,
// handed to the multipart parser in pieces whose size the first byte picks.
// Any crash, sanitizer report, hang or excessive memory use is a finding.
#include "MultipartParser.h"
#include "PartHeaders.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>

using namespace lumetra::lab::demo;

namespace {

// A folder in the working directory, kept between runs: libFuzzer may end
// the process without exit handlers, and each input's spool files go with
// its form anyway.
const std::string& SpoolFolder() {
    static const std::string folder = [] {
        mkdir("spool", 0700);
        return std::string("spool");
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0)
        return 0;
    const std::size_t step = 1 + bytes[0] % 128;
    std::string_view input(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    std::size_t lineEnd = input.find('\n');
    std::string_view contentType = input.substr(0, lineEnd);
    std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view{} : input.substr(lineEnd + 1);
    DecodeFileName(contentType);
    std::string boundary = MultipartBoundary(contentType).value_or("b");

    MultipartParser::Limits limits;
    limits.maxTextBytes = 4096;
    limits.maxTotalTextBytes = 64 * 1024;
    limits.maxParts = 64;
    MultipartParser parser(boundary, SpoolFolder(), limits);
    for (std::size_t at = 0; at < body.size(); at += step)
        parser.feed(body.substr(at, step));
    parser.finish();
    // The form and its spool files go here, as they do after a request.
    MultipartForm form = parser.take();
    return 0;
}

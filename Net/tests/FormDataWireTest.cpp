// The encoder feeds a POST body to the HTTP request in the pieces curl asks
// for; the server receives exactly the bytes of one whole read.
#include "FormDataTestSupport.h"
#include "http/HttpRequest.h"
#include "lumetra/lab/RawServer.h"

#include <filesystem>
#include <fstream>

using namespace formtest;

// Builds the same two-part form twice, because reads advance through an encoder. One copy is read
// whole to give the expected bytes; the other feeds the request through a callback, in whatever
// sizes the sender asks for. The recorded request must then match it in type, length and body.
TEST(FormDataWireTest, StreamedBodyArrivesByteForByte) {
    lumetra::lab::RawServer server([](const lumetra::lab::RecordedRequest&) {
        return lumetra::lab::Response::xml("<A><Status>0</Status></A>");
    });
    std::string path = std::filesystem::temp_directory_path() / "formdata-wire.jpg";
    std::string bytes(3 * 1000 * 1000, '\0');
    // The first term alone repeats every 256 bytes; the second shifts the pattern by one every
    // 1000, so a lost or swapped block shows. Byte 1000 is 7001 modulo 256, which is 89 and not
    // 88.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 1000);
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before an encoder opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    auto build = [&] {
        auto encoder = MakeEncoder();
        EXPECT_EQ(encoder->AppendText("sid", "abc"), S_OK);
        EXPECT_EQ(encoder->AppendFile("image", path, "image/jpeg"), S_OK);
        return encoder;
    };
    const std::string expected = ReadWhole(build().Get());

    auto encoder = build();
    LONG length = 0;
    std::string type;
    ASSERT_EQ(encoder->get_ContentLength(&length), S_OK);
    ASSERT_EQ(encoder->get_ContentType(&type), S_OK);
    HttpRequest request;
    ASSERT_EQ(request.open("POST", server.httpUrl("/Upload.cpl")), S_OK);
    ASSERT_EQ(request.setRequestHeader("Content-Type", type), S_OK);
    ASSERT_EQ(request.send(
                  [&](char* buffer, std::size_t size, std::size_t* written) {
                      ULONG got = 0;
                      HRESULT hr = encoder->Read(buffer, static_cast<ULONG>(size), &got);
                      *written = got;
                      return hr;
                  },
                  static_cast<std::uint64_t>(length)),
              S_OK);
    long status = 0;
    ASSERT_EQ(request.status(&status), S_OK);
    EXPECT_EQ(status, 200);
    std::filesystem::remove(path);

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type").value_or(""), type);
    EXPECT_EQ(requests[0].header("Content-Length").value_or(""), std::to_string(length));
    // A plain truth check keeps a mismatch from printing megabytes of binary data.
    EXPECT_TRUE(requests[0].body == expected) << "received " << requests[0].body.size() << " bytes";
}

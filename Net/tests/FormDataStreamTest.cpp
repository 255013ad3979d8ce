// Stream parts: copied at append or read live, from the stream's start,
// without moving the caller's own position.
#include "FormDataTestSupport.h"

using namespace formtest;

namespace {

// The full body of an encoder whose one part is a stream named "s". Unlike a file part, its header
// has no filename.
std::string StreamPartBody(const std::string& mimeLine, const std::string& content) {
    return "---377183CE-\r\nContent-Disposition: form-data; name=\"s\"\r\nContent-Type: " +
           mimeLine + "\r\n\r\n" + content + "\r\n---377183CE---\r\n";
}

// A move of zero from the current place reports the position without changing it.
std::uint64_t PositionOf(IStream* stream) {
    std::uint64_t position = 0;
    EXPECT_EQ(stream->Seek(0, SeekOrigin::Current, &position), S_OK);
    return position;
}

// A stream that hands out at most three bytes a read, as a pipe might.
class CTrickleStream final : public Object<CTrickleStream, IStream> {
public:
    // The bytes live in an inner memory stream. Seeks, writes and sizes pass straight through and
    // GetSize tells the full length, so a caller notices the trickling just in Read.
    explicit CTrickleStream(std::string bytes) {
        CreateMemoryStream(inner_.GetAddressOf(), std::move(bytes));
    }
    HRESULT Read(void* buffer, ULONG size, ULONG* read) override {
        // A short count here does not mean the end of the stream. Code that takes one Read as
        // complete gets 3 bytes and loses the rest.
        return inner_->Read(buffer, std::min<ULONG>(size, 3), read);
    }
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override {
        return inner_->Write(buffer, size, written);
    }
    HRESULT Seek(std::int64_t move, SeekOrigin origin, std::uint64_t* position) override {
        return inner_->Seek(move, origin, position);
    }
    HRESULT SetSize(std::uint64_t size) override { return inner_->SetSize(size); }
    HRESULT GetSize(std::uint64_t* size) override { return inner_->GetSize(size); }

private:
    ComPtr<IStream> inner_;
};

} // namespace

TEST(FormDataStreamTest, CopiedStreamKeepsTheContentOfAppendTime) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "hello"), S_OK);
    // Starting at 2 shows two things: the copy must hold "hello" and not "llo", and the append
    // must put the position back.
    ASSERT_EQ(stream->Seek(2, SeekOrigin::Set, nullptr), S_OK);
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendStream("s", stream.Get(), "image/png", VARIANT_TRUE), S_OK);
    EXPECT_EQ(PositionOf(stream.Get()), 2u);

    // The position is still 2, so it has to go back to 0 for the write to replace the original
    // bytes. A part that kept a reference instead of a copy would then send "HELLO".
    ASSERT_EQ(stream->Seek(0, SeekOrigin::Set, nullptr), S_OK);
    ASSERT_EQ(stream->Write("HELLO world", 11, nullptr), S_OK);
    EXPECT_EQ(ReadWhole(encoder.Get()), StreamPartBody("image/png", "hello"));
}

TEST(FormDataStreamTest, LiveStreamIsReadWhenTheBodyIsRead) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "hello"), S_OK);
    ASSERT_EQ(stream->Seek(3, SeekOrigin::Set, nullptr), S_OK);
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendStream("s", stream.Get(), "", VARIANT_FALSE), S_OK);

    // Changed and grown after the append: the new bytes, cut at the recorded size.
    ASSERT_EQ(stream->Seek(0, SeekOrigin::Set, nullptr), S_OK);
    ASSERT_EQ(stream->Write("HELLO world", 11, nullptr), S_OK);
    // Position 4 is neither where the part starts reading, 0, nor where it stops, 5, so the check
    // at the end can tell whether the position was restored.
    ASSERT_EQ(stream->Seek(4, SeekOrigin::Set, nullptr), S_OK);
    // The size recorded at append was 5, so of the 11 bytes now present the first 5 are sent and
    // the content length stays true.
    EXPECT_EQ(ReadWhole(encoder.Get()), StreamPartBody("application/octet-stream", "HELLO"));
    EXPECT_EQ(PositionOf(stream.Get()), 4u);
}

TEST(FormDataStreamTest, StreamsThatDeliverInSmallPiecesAreReadWhole) {
    std::string content(1000, 'q');
    // The two modes drain the stream at different times, copying during the append and live during
    // the read, so both must repeat short reads. At 3 bytes a call, 1000 bytes take 334 calls.
    for (bool copy : {true, false}) {
        SCOPED_TRACE(copy ? "copied" : "live");
        ComPtr<CTrickleStream> stream = MakeObject<CTrickleStream>(content);
        auto encoder = MakeEncoder();
        ASSERT_EQ(encoder->AppendStream("s", stream.Get(), "", copy ? VARIANT_TRUE : VARIANT_FALSE),
                  S_OK);
        EXPECT_EQ(ReadWhole(encoder.Get()), StreamPartBody("application/octet-stream", content));
    }
}

TEST(FormDataStreamTest, LiveStreamThatShrankFailsTheRead) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateMemoryStream(stream.GetAddressOf(), "hello"), S_OK);
    auto encoder = MakeEncoder();
    ASSERT_EQ(encoder->AppendStream("s", stream.Get(), "", VARIANT_FALSE), S_OK);
    // The recorded size is 5 but 2 bytes remain. As with a file that shrank, the read fails with
    // message 16401 instead of sending a body shorter than its content length.
    ASSERT_EQ(stream->SetSize(2), S_OK);
    std::string body(500, '\0');
    ULONG got = 0;
    ExpectFailure(encoder->Read(body.data(), 500, &got), E_FAIL, 16401);
}

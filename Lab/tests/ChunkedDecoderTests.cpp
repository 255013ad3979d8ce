/*
 * Checks that ChunkedDecoder gives the same result however a body is cut into pieces. FeedInSteps
 * plays the connection: it keeps the bytes that feed() did not consume and offers them again with
 * the next piece. Well-formed input must end in done() with the bytes behind the body untouched,
 * malformed input in failed(), and a body cut short in neither.
 */
#include "ChunkedDecoder.h"

#include <gtest/gtest.h>
#include <string>

namespace lumetra::lab {
namespace {

// The size lines carry an extension (6;name=value) and a trailing space (A, hexadecimal for 10
// bytes); both must be accepted.
const std::string kEncoded = "5\r\nhello\r\n6;name=value\r\n world\r\nA \r\n0123456789\r\n"
                             "0\r\nX-Check: 1\r\ny-other:  two \r\n\r\n";
const std::string kNext = "GET /next HTTP/1.1\r\n";

// Feeds `input` in pieces of `step` bytes the way a connection would: whatever the decoder
// leaves is offered again together with the next piece.
std::string FeedInSteps(ChunkedDecoder& decoder, const std::string& input, std::size_t step,
                        std::string* leftover) {
    std::string out;
    std::string pending;
    for (std::size_t at = 0; at < input.size(); at += step) {
        pending += input.substr(at, step);
        // After done() or failed() nothing more is fed, so the rest of the input piles up in
        // `pending` and comes back as the leftover.
        if (!decoder.done() && !decoder.failed()) {
            pending.erase(0, decoder.feed(pending, &out));
        }
    }
    *leftover = pending;
    return out;
}

TEST(ChunkedDecoder, DecodesInAnyPiecesAndStopsAtTheEndOfTheBody) {
    for (std::size_t step : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
        ChunkedDecoder decoder;
        std::string leftover;
        std::string data = FeedInSteps(decoder, kEncoded + kNext, step, &leftover);
        ASSERT_TRUE(decoder.done()) << "step " << step << ": " << decoder.error();
        EXPECT_EQ(data, "hello world0123456789") << "step " << step;
        EXPECT_EQ(leftover, kNext) << "step " << step;
        ASSERT_EQ(decoder.trailers().size(), 2u);
        EXPECT_EQ(decoder.trailers()[0].name, "X-Check");
        EXPECT_EQ(decoder.trailers()[1].name, "y-other");
        EXPECT_EQ(decoder.trailers()[1].value, "two");
    }
}

TEST(ChunkedDecoder, IncompleteBodyIsNeitherDoneNorFailed) {
    ChunkedDecoder decoder;
    std::string out;
    // Without the last CRLF the empty line that ends the trailers is missing; the bytes given must
    // all be consumed nevertheless.
    std::string partial = kEncoded.substr(0, kEncoded.size() - 2);
    EXPECT_EQ(decoder.feed(partial, &out), partial.size());
    EXPECT_FALSE(decoder.done());
    EXPECT_FALSE(decoder.failed());
}

class ChunkedDecoderMalformed : public testing::TestWithParam<std::string> {};

TEST_P(ChunkedDecoderMalformed, Fails) {
    ChunkedDecoder decoder;
    std::string leftover;
    FeedInSteps(decoder, GetParam(), 1, &leftover);
    EXPECT_TRUE(decoder.failed());
    EXPECT_FALSE(decoder.error().empty());
}

// Seventeen hex digits exceed a 64-bit size; the 5000 digits never reach a line end, so the
// decoder has to give up without one.
INSTANTIATE_TEST_SUITE_P(Cases, ChunkedDecoderMalformed,
                         testing::Values("zz\r\n", "\r\n", "-5\r\nhello\r\n", "5 x\r\nhello\r\n",
                                         "5\r\nhelloX\r\n0\r\n\r\n", "5\nhello\r\n",
                                         "5\rxhello\r\n", "5\r\nhello\n0\r\n\r\n",
                                         "11111111111111111\r\n", "0\r\nno colon\r\n\r\n",
                                         "0\r\n: empty\r\n\r\n", std::string(5000, '1')));

} // namespace
} // namespace lumetra::lab

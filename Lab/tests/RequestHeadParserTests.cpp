/*
 * Feeds request heads as text to RequestHeadParser::Parse and checks its two outputs: the
 * RecordedRequest, which keeps what was sent, and the RequestFraming, which tells how the body is
 * delimited and whether the connection stays open. Parse returns an error that tests false on
 * success and otherwise carries a status and a detail text. One test covers exact preservation,
 * and two parameterised suites run a table of accepted framings and a table of refused heads. The
 * heads leave out the blank line that ends them on the wire.
 */
#include "RequestHeadParser.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::lab {
namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

// Turns the headers into pairs, which compare with == and which GoogleTest can print, so one check
// covers order, letter case, duplicates and values.
Fields FieldsOf(const RecordedRequest& request) {
    Fields fields;
    for (const Header& h : request.headers) {
        fields.emplace_back(h.name, h.value);
    }
    return fields;
}

TEST(RequestHeadParser, KeepsTargetAndHeadersExactlyAsSent) {
    RecordedRequest request;
    RequestFraming framing;
    auto error = RequestHeadParser::Parse("PoSt /Get%20Server.cpl?a=1&b=%C3%A9+x&c= HTTP/1.1\r\n"
                                          "hOsT: 127.0.0.1:8080\r\n"
                                          "X-Mixed-Case:  two  words \t\r\n"
                                          "x-mixed-case:second\r\n"
                                          "Empty:",
                                          &request, &framing);
    // The streamed text is evaluated only when the assertion fails, so error is dereferenced only
    // when it is set.
    ASSERT_FALSE(error) << error->detail;
    EXPECT_EQ(request.method, "PoSt");
    EXPECT_EQ(request.target, "/Get%20Server.cpl?a=1&b=%C3%A9+x&c=");
    // The target splits at the first question mark, which belongs to neither part, and %20 stays
    // undecoded.
    EXPECT_EQ(request.path(), "/Get%20Server.cpl");
    EXPECT_EQ(request.query(), "a=1&b=%C3%A9+x&c=");
    EXPECT_EQ(request.version, "HTTP/1.1");
    // Only the blanks around a value go: "  two  words \t" becomes "two  words" with both inner
    // spaces kept. A name with nothing after its colon gives an empty value, not an error.
    EXPECT_EQ(FieldsOf(request), (Fields{{"hOsT", "127.0.0.1:8080"},
                                         {"X-Mixed-Case", "two  words"},
                                         {"x-mixed-case", "second"},
                                         {"Empty", ""}}));
    // Lookup ignores letter case; of the two matching fields, header gives the first and
    // headerValues gives both.
    EXPECT_EQ(request.header("X-MIXED-CASE"), "two  words");
    EXPECT_EQ(request.headerValues("x-mixed-case").size(), 2u);
    EXPECT_FALSE(request.header("Missing"));
}

// One accepted head and the framing it must produce.
struct FramingCase {
    const char* head;
    RequestFraming::Body body;
    // Stays 0 in the table unless body is Length; a chunked body has no length known from its
    // head.
    std::uint64_t length;
    bool keepAlive;
    bool expectContinue;
};

// GoogleTest finds PrintTo by argument-dependent lookup and uses it to show the parameter; without
// it, a failure would show the raw bytes of the struct.
void PrintTo(const FramingCase& c, std::ostream* os) {
    *os << c.head;
}

class RequestHeadFraming : public testing::TestWithParam<FramingCase> {};

TEST_P(RequestHeadFraming, FollowsTheHeaders) {
    const FramingCase& c = GetParam();
    RecordedRequest request;
    RequestFraming framing;
    auto error = RequestHeadParser::Parse(c.head, &request, &framing);
    ASSERT_FALSE(error) << error->detail;
    EXPECT_EQ(framing.body, c.body);
    EXPECT_EQ(framing.length, c.length);
    EXPECT_EQ(framing.keepAlive, c.keepAlive);
    EXPECT_EQ(framing.expectContinue, c.expectContinue);
    // The chunked flag lives in the request as well as in the framing, and the two must agree.
    EXPECT_EQ(request.chunked, c.body == RequestFraming::Body::Chunked);
}

using Body = RequestFraming::Body;
// HTTP/1.1 stays open unless told to close, HTTP/1.0 closes unless told to keep alive, and close
// wins when both words appear. A Content-Length of 0 counts as no body, and two equal lengths are
// accepted as one. Expect: 100-continue counts for HTTP/1.1 but is ignored for HTTP/1.0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeadFraming,
    testing::Values(
        FramingCase{"GET / HTTP/1.1", Body::None, 0, true, false},
        FramingCase{"GET / HTTP/1.1\r\nConnection: close", Body::None, 0, false, false},
        FramingCase{"GET / HTTP/1.1\r\nconnection: Keep-Alive, CLOSE", Body::None, 0, false, false},
        FramingCase{"GET / HTTP/1.0", Body::None, 0, false, false},
        FramingCase{"GET / HTTP/1.0\r\nConnection: keep-alive", Body::None, 0, true, false},
        FramingCase{"POST / HTTP/1.1\r\nContent-Length: 12", Body::Length, 12, true, false},
        FramingCase{"POST / HTTP/1.1\r\nContent-Length: 0", Body::None, 0, true, false},
        FramingCase{"POST / HTTP/1.1\r\nContent-Length: 5\r\ncontent-length: 5", Body::Length, 5,
                    true, false},
        FramingCase{"POST / HTTP/1.1\r\nTransfer-Encoding: Chunked", Body::Chunked, 0, true, false},
        FramingCase{"POST / HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue", Body::Length, 3,
                    true, true},
        FramingCase{"POST / HTTP/1.0\r\nContent-Length: 3\r\nExpect: 100-continue", Body::Length, 3,
                    false, false}));

struct MalformedCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::string head;
    int status;
};

// Prints the name because some heads hold control characters or line breaks.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestHeadMalformed : public testing::TestWithParam<MalformedCase> {};

TEST_P(RequestHeadMalformed, IsRefused) {
    RecordedRequest request;
    RequestFraming framing;
    auto error = RequestHeadParser::Parse(GetParam().head, &request, &framing);
    // Must be an assertion that stops the test, since the next lines dereference error.
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status, GetParam().status);
    EXPECT_FALSE(error->detail.empty());
}

// Broken syntax gives 400, a well-formed but unsupported version 505, and a transfer coding other
// than plain chunked 501. The twenty nines exceed the largest 64-bit value, 18446744073709551615,
// so they must be refused, not wrapped. "5, 5" in one field is refused although two separate
// fields of 5 are accepted. In "\x01z" the z ends the hex escape; a letter from a to f would be
// taken into it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestHeadMalformed,
    testing::Values(
        MalformedCase{"Empty", "", 400}, MalformedCase{"NoVersion", "GET /", 400},
        MalformedCase{"ExtraWord", "GET / HTTP/1.1 extra", 400},
        MalformedCase{"DoubleSpace", "GET  / HTTP/1.1", 400},
        MalformedCase{"BadMethod", "G@T / HTTP/1.1", 400},
        MalformedCase{"ControlInTarget", std::string("GET /a\x01z HTTP/1.1"), 400},
        MalformedCase{"BadVersion", "GET / HTTP/1.x", 400},
        MalformedCase{"LowerCaseVersion", "GET / http/1.1", 400},
        MalformedCase{"OtherVersion", "GET / HTTP/2.0", 505},
        MalformedCase{"SpaceInName", "GET / HTTP/1.1\r\nBad Name: x", 400},
        MalformedCase{"SpaceBeforeColon", "GET / HTTP/1.1\r\nName : x", 400},
        MalformedCase{"NoColon", "GET / HTTP/1.1\r\nNoColon", 400},
        MalformedCase{"EmptyName", "GET / HTTP/1.1\r\n: x", 400},
        MalformedCase{"Folded", "GET / HTTP/1.1\r\nA: b\r\n folded", 400},
        MalformedCase{"ControlInValue", std::string("GET / HTTP/1.1\r\nA: b\x01"), 400},
        MalformedCase{"BareCR", "GET / HTTP/1.1\r\nA: b\rc", 400},
        MalformedCase{"BareLF", "GET / HTTP/1.1\nA: b", 400},
        MalformedCase{"LengthNotNumber", "POST / HTTP/1.1\r\nContent-Length: abc", 400},
        MalformedCase{"LengthNegative", "POST / HTTP/1.1\r\nContent-Length: -1", 400},
        MalformedCase{"LengthList", "POST / HTTP/1.1\r\nContent-Length: 5, 5", 400},
        MalformedCase{"LengthTooLong", "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999",
                      400},
        MalformedCase{"LengthsDiffer", "POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6",
                      400},
        MalformedCase{"LengthAndChunked",
                      "POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked", 400},
        MalformedCase{"UnknownCoding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip", 501},
        MalformedCase{"CodingBeforeChunked", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked",
                      501}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

} // namespace
} // namespace lumetra::lab

/*
 * Drives a RawServer over real loopback connections and checks both its answers and its records. A
 * test starts a server with a handler that scripts the Response, sends requests through libcurl
 * or, where exact bytes matter, through RawClient, and then compares server.requests() with what
 * was sent. Faults are scripted the same way: Response fields delay, drip or cut the answer, and a
 * BodyPlan from the headers hook cuts or diverts the upload. Handlers and hooks run outside the
 * test's own thread, so the state they change is declared before the server and is atomic or
 * guarded by a mutex.
 */
#include "CurlSession.h"
#include "RawClient.h"
#include "lumetra/lab/RawServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <thread>

namespace lumetra::lab {
namespace {

using test::CurlResult;
using test::CurlSession;
using test::Fetch;
using test::RawClient;
using namespace std::chrono_literals;

// The handler holds its own copy of the response and returns a copy of that for each request, so
// the argument need not outlive this call.
RawServer::Handler Answer(Response response) {
    return [response](const RecordedRequest&) { return response; };
}

// Makes a body that holds zero bytes and does not simply repeat every 256 bytes, so lost or
// shifted pieces show up in a comparison.
std::string BinaryBody(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // i * 7 alone would repeat after 256 bytes; i / 251 breaks that. Byte 0 is 0, but byte 256
        // is (1792 + 1) & 0xFF = 1.
        body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return body;
}

// Feeds a body to libcurl in pieces of changing size, so that a chunked upload carries chunks
// of many sizes.
struct BodyReader {
    // Not owned; the string has to stay alive and unchanged until the transfer ends.
    const std::string* body;
    // Only ever grows, so a reader serves one transfer; a second upload needs a new reader.
    std::size_t offset = 0;
    std::size_t turn = 0;

    // Read callback for libcurl, with the BodyReader as `user`. Once the whole body is handed out
    // the remainder is 0, so it returns 0, which libcurl takes as the end of the upload.
    static std::size_t Read(char* out, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<BodyReader*>(user);
        // The smallest of libcurl's buffer, what is left, and a size that changes by turn: 1,
        // 4100, 8199 and so on, wrapping below 70001. The added 1 matters: a piece of 0 bytes in
        // mid-body would end the upload early.
        std::size_t piece = std::min({size * count, self->body->size() - self->offset,
                                      std::size_t{1} + (self->turn++ * 4099) % 70000});
        self->body->copy(out, piece, self->offset);
        self->offset += piece;
        return piece;
    }
};

// Sets up a POST of `body`, chunked or with Content-Length, with Expect: 100-continue only when
// asked (libcurl would add it to large bodies on its own).
void SetUpPost(CurlSession& session, CURL* easy, const std::string& body, BodyReader& reader,
               bool chunked, bool expectContinue = false) {
    // A header line with nothing after the colon tells libcurl to leave that header out, which
    // switches off its automatic Expect.
    std::vector<std::string> headers = {expectContinue ? "Expect: 100-continue" : "Expect:"};
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    if (chunked) {
        headers.push_back("Transfer-Encoding: chunked");
        // The reader is set up only for chunked uploads; with Content-Length it stays unused and
        // its `body` unset.
        reader.body = &body;
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &BodyReader::Read);
        curl_easy_setopt(easy, CURLOPT_READDATA, &reader);
    } else {
        // The size is given explicitly because the body may contain zero bytes, where libcurl
        // would otherwise stop counting. POSTFIELDS keeps just the pointer, so `body` must outlive
        // the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    }
    // The list belongs to the session, which keeps it alive beyond this function and through the
    // transfer.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, session.headers(headers));
}

// A request the server answers as usual: it is still serving.
void ExpectServing(const RawServer& server) {
    // This request is recorded like any other, so tests that count records afterwards must include
    // it.
    CurlResult result = Fetch(server.httpUrl("/still-there"));
    // Only a completed transfer is asked for; an error status such as 404 would pass as well.
    EXPECT_EQ(result.code, CURLE_OK) << result.error;
}

// The query holds escapes, an empty parameter (&&) and an empty value (y=). All of it has to reach
// the record undecoded and in place.
TEST(RawServer, RecordsACurlGetWithItsQueryAndHeaderOrder) {
    RawServer server(Answer(Response::xml("<ok/>")));
    CurlSession session;
    CurlResult result =
        session.perform(server.httpUrl("/GetServer.cpl?oem=A%20B&x=%2F&&y="), [&](CURL* easy) {
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER,
                             session.headers({"X-First: 1", "x-SECOND: two words"}));
        });
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, "<ok/>");

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "GET");
    EXPECT_EQ(r.target, "/GetServer.cpl?oem=A%20B&x=%2F&&y=");
    EXPECT_EQ(r.path(), "/GetServer.cpl");
    EXPECT_EQ(r.query(), "oem=A%20B&x=%2F&&y=");
    EXPECT_EQ(r.version, "HTTP/1.1");
    // Host comes first and the test's own headers last; what libcurl adds by itself lies in
    // between and is not pinned down. Hence the checks count from both ends of the list.
    ASSERT_GE(r.headers.size(), 3u);
    EXPECT_EQ(r.headers.front().name, "Host");
    EXPECT_EQ(r.headers.front().value, server.hostPort());
    EXPECT_EQ(r.headers[r.headers.size() - 2].name, "X-First");
    EXPECT_EQ(r.headers.back().name, "x-SECOND");
    EXPECT_EQ(r.headers.back().value, "two words");
    EXPECT_FALSE(r.tls);
    EXPECT_TRUE(r.complete);
    EXPECT_TRUE(r.body.empty());
}

// Checks what a libcurl request could hide: an invalid escape (%zz) stays in the target, header
// names keep their case, and repeated names stay separate entries. Blanks around a value are
// trimmed while those inside it remain.
TEST(RawServer, RecordsRawBytesExactly) {
    RawServer server(Answer(Response::xml("<ok/>")));
    RawClient client(server.port());
    client.send("GET /a%zz?q=%C3%A9+b HTTP/1.1\r\nhOsT: h\r\nX-A:  spaced  value \r\n"
                "x-a:second\r\n\r\n");
    // Equality, not a search: an additional header such as Date in the answer would fail the test.
    EXPECT_EQ(client.readUntil("<ok/>"), "HTTP/1.1 200 OK\r\n"
                                         "Content-Type: text/xml; charset=utf-8\r\n"
                                         "Content-Length: 5\r\n\r\n<ok/>");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.target, "/a%zz?q=%C3%A9+b");
    ASSERT_EQ(r.headers.size(), 3u);
    EXPECT_EQ(r.headers[0].name, "hOsT");
    EXPECT_EQ(r.headers[1].name, "X-A");
    EXPECT_EQ(r.headers[1].value, "spaced  value");
    EXPECT_EQ(r.headers[2].name, "x-a");
    EXPECT_EQ(r.headers[2].value, "second");
}

// One upload: how its length is conveyed, whether the client asks for 100-continue first, and the
// number of body bytes.
struct UploadCase {
    const char* name;
    bool chunked;
    bool expectContinue;
    std::size_t size;
};

void PrintTo(const UploadCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerUpload : public testing::TestWithParam<UploadCase> {};

// The record must match the upload in framing, size and content, whichever way libcurl sent it.
TEST_P(RawServerUpload, RecordsTheWholeBody) {
    const UploadCase& c = GetParam();
    RawServer server(Answer(Response::xml("<ok/>")));
    std::string body = BinaryBody(c.size);
    BodyReader reader;
    CurlSession session;
    CurlResult result = session.perform(server.httpUrl("/upload"), [&](CURL* easy) {
        SetUpPost(session, easy, body, reader, c.chunked, c.expectContinue);
    });
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, 200);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const RecordedRequest& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.chunked, c.chunked);
    EXPECT_TRUE(r.complete);
    EXPECT_FALSE(r.bodyTruncated);
    EXPECT_EQ(r.bodySize, body.size());
    // Compared as a bool so that a mismatch prints the short message and not two bodies of up to 3
    // MiB.
    EXPECT_TRUE(r.body == body) << "recorded body differs";
    // Also proves the set-up: the Expect header must be absent unless the case asks for it, even
    // for the 300000-byte body.
    EXPECT_EQ(r.header("Expect").has_value(), c.expectContinue);
}

INSTANTIATE_TEST_SUITE_P(Cases, RawServerUpload,
                         testing::Values(UploadCase{"ContentLength", false, false, 300000},
                                         UploadCase{"Chunked", true, false, 300000},
                                         UploadCase{"ExpectContinue", false, true, 3 << 20},
                                         UploadCase{"ChunkedExpectContinue", true, true, 100000}),
                         [](const testing::TestParamInfo<UploadCase>& info) {
                             return info.param.name;
                         });

// Only the head is sent at first. A server that waited for the five body bytes before answering
// would leave readUntil() to its time-out, and the comparison would fail on an empty string.
TEST(RawServer, ExpectContinueGetsTheInterimAnswerBeforeTheBodyIsSent) {
    RawServer server(Answer(Response::xml("<ok/>")));
    RawClient client(server.port());
    client.send("POST /x HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n"
                "Expect: 100-continue\r\n\r\n");
    EXPECT_EQ(client.readUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    client.send("hello");
    // RawClient still holds the interim answer in front of the final one, so the status line is
    // searched for rather than expected at the start.
    EXPECT_NE(client.readUntil("<ok/>").find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].body, "hello");
}

// `reason` is what the handler sets and `statusLine` what must arrive; `contentLength` picks
// between a four-byte body with its header and no body at all.
struct StatusCase {
    const char* name;
    int status;
    std::string reason;
    std::string statusLine;
    bool contentLength;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(RawServerStatus, SendsStatusReasonAndHeadersAsScripted) {
    const StatusCase& c = GetParam();
    Response response;
    response.status = c.status;
    response.reason = c.reason;
    // Neither sorted nor uniform in case, so a server that reordered or normalised header names
    // would be caught.
    response.headers = {{"X-Zeta", "last letter"}, {"x-alpha", "first"}};
    response.body = c.contentLength ? "body" : "";
    RawServer server(Answer(response));
    CurlResult result = Fetch(server.httpUrl());
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.status, c.status);
    // Collects the whole head in order, including the empty line, which libcurl also hands to the
    // header callback. An unexpected header therefore fails the comparison, notably a
    // Content-Length on the 204 answer.
    std::vector<std::string> expected = {c.statusLine, "X-Zeta: last letter\r\n",
                                         "x-alpha: first\r\n"};
    if (c.contentLength) {
        expected.push_back("Content-Length: 4\r\n");
    }
    expected.push_back("\r\n");
    EXPECT_EQ(result.headerLines, expected);
    EXPECT_EQ(result.body, response.body);
}

// An empty reason must not be replaced by a standard phrase, and the space after the status code
// stays: "HTTP/1.1 204 \r\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, RawServerStatus,
    testing::Values(StatusCase{"NoContentEmptyReason", 204, "", "HTTP/1.1 204 \r\n", false},
                    StatusCase{"ServerErrorEmptyReason", 500, "", "HTTP/1.1 500 \r\n", true},
                    StatusCase{"OddStatusOwnReason", 299, "Fine By Me",
                               "HTTP/1.1 299 Fine By Me\r\n", true}),
    [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

// A default Response yields 200 OK without a Content-Type, so both heads are known byte for byte.
TEST(RawServer, HeadAnswerAnnouncesTheLengthButCarriesNoBody) {
    Response response;
    response.body = "abcdef";
    RawServer server(Answer(response));
    RawClient client(server.port());
    // Pipelined: a body wrongly sent after the HEAD answer would shift the second answer.
    client.send("HEAD /1 HTTP/1.1\r\nHost: h\r\n\r\nGET /2 HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\n";
    // The marker occurs only in the GET answer, so the read covers both answers: two equal heads,
    // then a single body.
    EXPECT_EQ(client.readUntil("abcdef"), answer + answer + "abcdef");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/1");
    EXPECT_EQ(requests[1].target, "/2");
    // Equal connection values show that both pipelined requests were served on the same
    // connection.
    EXPECT_EQ(requests[0].connection, requests[1].connection);
}

// Two requests on one session must share a connection, the second one carrying a body; the
// separate handle inside Fetch() must show up as another connection.
TEST(RawServer, KeptAliveConnectionCarriesSeveralRequests) {
    RawServer server(Answer(Response::xml("<ok/>")));
    CurlSession session;
    std::string body = "a=1&b=2";
    BodyReader reader;
    // The transfer must succeed and be read to its end, or libcurl would have no connection to
    // reuse for the next request.
    ASSERT_EQ(session.perform(server.httpUrl("/first")).code, CURLE_OK);
    ASSERT_EQ(session
                  .perform(server.httpUrl("/second"),
                           [&](CURL* easy) { SetUpPost(session, easy, body, reader, false); })
                  .code,
              CURLE_OK);
    ASSERT_EQ(Fetch(server.httpUrl("/other")).code, CURLE_OK);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/first");
    EXPECT_EQ(requests[1].target, "/second");
    EXPECT_EQ(requests[1].body, body);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_NE(requests[0].connection, requests[2].connection);
}

// One of the ways in which a connection comes to be closed after its answer: by the request's
// header, by its version, or by the response's header.
struct CloseCase {
    const char* name;
    std::string request;
    std::vector<Header> responseHeaders;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerClose : public testing::TestWithParam<CloseCase> {};

// Closing must not cost any of the answer, so the body is large (100000 bytes) and is compared up
// to its last byte.
TEST_P(RawServerClose, ClosesAfterAWholeAnswer) {
    Response response;
    response.headers = GetParam().responseHeaders;
    response.body = std::string(100000, 'z');
    RawServer server(Answer(response));
    RawClient client(server.port());
    client.send(GetParam().request);
    std::string reply = client.readAll();
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\n"));
    EXPECT_TRUE(reply.ends_with("\r\n\r\n" + response.body));
    // readAll() also returns after a time-out, so the close itself needs this check; recv()
    // reports the end of the stream again when asked again.
    EXPECT_TRUE(client.closedByPeer());
}

// The HTTP/1.0 request has no Connection header: for that version closing is the default. It also
// has no Host and must still get its 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawServerClose,
    testing::Values(
        CloseCase{"RequestAsks", "GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", {}},
        CloseCase{"Http10", "GET / HTTP/1.0\r\n\r\n", {}},
        CloseCase{"ResponseSays", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", {{"Connection", "close"}}}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// Only a lower bound is checked, since a busy machine can make the answer later but never earlier.
TEST(RawServer, DelayHoldsTheAnswerBack) {
    Response response = Response::xml("<late/>");
    response.delay = 300ms;
    RawServer server(Answer(response));
    auto start = std::chrono::steady_clock::now();
    CurlResult result = Fetch(server.httpUrl());
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.body, "<late/>");
    EXPECT_GE(elapsed, 300ms);
}

TEST(RawServer, DripSendsTheBodyByteByByte) {
    Response response = Response::xml("<drip/>");
    response.dripInterval = 40ms;
    RawServer server(Answer(response));
    auto start = std::chrono::steady_clock::now();
    CurlResult result = Fetch(server.httpUrl());
    auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(result.body, "<drip/>");
    // "<drip/>" has 7 bytes, so at least 280 ms must pass. Waiting only between bytes would give 6
    // * 40 = 240 ms and fail.
    EXPECT_GE(elapsed, 7 * 40ms);
}

// The limit counts from the first byte of the status line, not of the body. The head takes 17 + 22
// + 2 = 41 bytes, which leaves 59 of the 1000 body bytes.
TEST(RawServer, DropAfterBytesCutsTheAnswerAtThatByte) {
    Response response;
    response.body = std::string(1000, 'b');
    response.dropAfterBytes = 100;
    RawServer server(Answer(response));
    RawClient client(server.port());
    client.send("GET / HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string reply = client.readAll();
    EXPECT_EQ(reply.size(), 100u);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\nbbb"));
    EXPECT_TRUE(client.closedByPeer());
}

// A cut at a given byte of the answer, together with the libcurl error it must lead to.
struct DropCase {
    const char* name;
    std::uint64_t dropAfter;
    std::optional<CURLcode> code; // nothing: any failure
};

void PrintTo(const DropCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerDrop : public testing::TestWithParam<DropCase> {};

// Each cut must surface as a failed transfer instead of passing for a short but valid answer.
TEST_P(RawServerDrop, MakesCurlFail) {
    Response response;
    response.body = std::string(5000, 'b');
    response.dropAfterBytes = GetParam().dropAfter;
    RawServer server(Answer(response));
    CurlResult result = Fetch(server.httpUrl());
    EXPECT_NE(result.code, CURLE_OK);
    if (GetParam().code) {
        EXPECT_EQ(result.code, *GetParam().code) << result.error;
    }
    // The handler is replaced while the server runs; the request that follows must be answered in
    // full, which shows that the cut affected one connection only.
    server.setHandler(Answer(Response::xml("<ok/>")));
    ExpectServing(server);
}

// With 0 not a byte is sent. 6 ends within "HTTP/1", where the exact error is left open. 1000 is
// past the 41-byte head, so 959 of the 5000 announced body bytes arrive and libcurl reports a
// partial file.
INSTANTIATE_TEST_SUITE_P(Cases, RawServerDrop,
                         testing::Values(DropCase{"BeforeAnything", 0, CURLE_GOT_NOTHING},
                                         DropCase{"InStatusLine", 6, std::nullopt},
                                         DropCase{"InBody", 1000, CURLE_PARTIAL_FILE}),
                         [](const testing::TestParamInfo<DropCase>& info) {
                             return info.param.name;
                         });

// The client has to give up by itself, and the request must be on record although it got no
// answer.
TEST(RawServer, NeverAnswerLeavesTheClientToItsTimeOut) {
    Response response;
    response.neverAnswer = true;
    RawServer server(Answer(response));
    auto start = std::chrono::steady_clock::now();
    CurlResult result = Fetch(server.httpUrl("/silent"), [](CURL* easy) {
        // These run after the session's defaults and replace the 30 s limit: less than 1 byte per
        // second for 1 s ends the transfer.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 1L);
    });
    EXPECT_EQ(result.code, CURLE_OPERATION_TIMEDOUT) << result.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/silent");
}

// `recorded` says whether the bytes amount to a request that reaches the record, which is then a
// sign the test can wait for.
struct StuckCase {
    const char* name;
    std::string bytes;
    bool recorded;
    std::function<Response(const RecordedRequest&)> handler;
};

void PrintTo(const StuckCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerStop : public testing::TestWithParam<StuckCase> {};

// The destructor must return although a connection waits for something that never comes.
TEST_P(RawServerStop, EndsHeldConnections) {
    const StuckCase& c = GetParam();
    // Held by pointer so that the server can be destroyed in mid-test while both clients are still
    // connected.
    auto server = std::make_unique<RawServer>(c.handler);
    RawClient client(server->port());
    // A second connection that sends nothing at all; stopping must end it too.
    RawClient idle(server->port());
    client.send(c.bytes);
    // Without this wait the server could be gone before it had read the request, and the held
    // answer would not be exercised. Incomplete input leaves no record, so those cases go straight
    // on.
    if (c.recorded) {
        ASSERT_TRUE(server->waitForRequests(1, 10s));
    }
    // Runs the destructor here. If it waited for the held connections, the test would hang at this
    // line.
    server.reset();
    EXPECT_TRUE(client.closedByPeer());
    EXPECT_TRUE(idle.closedByPeer());
}

// Plain functions rather than lambdas, so that the case table below can name them as handlers.
Response NeverAnswer(const RecordedRequest&) {
    Response response;
    response.neverAnswer = true;
    return response;
}

Response AnswerInAnHour(const RecordedRequest&) {
    Response response;
    response.delay = 1h;
    return response;
}

// 100 bytes at 36 s each take 3600 s, so the answer has begun but is far from done when the server
// stops.
Response DripForAnHour(const RecordedRequest&) {
    Response response = Response::xml(std::string(100, 'd'));
    response.dripInterval = 36s;
    return response;
}

// The wait is inside the handler, where the server cannot cut it short as it can a Response's
// delay; hence 300 ms and not an hour.
Response AnswerSlowly(const RecordedRequest&) {
    std::this_thread::sleep_for(300ms);
    return Response::xml("<slow/>");
}

// The cases cover answers held back by the Response, a handler still running, and input that stops
// halfway.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawServerStop,
    testing::Values(
        StuckCase{"NeverAnswer", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, NeverAnswer},
        StuckCase{"LongDelay", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, AnswerInAnHour},
        StuckCase{"Drip", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, DripForAnHour},
        StuckCase{"HandlerBusy", "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, AnswerSlowly},
        StuckCase{"HalfAHead", "GET / HTTP/1.1\r\nHost:", false, NeverAnswer},
        StuckCase{"HalfABody", "POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", false,
                  NeverAnswer},
        StuckCase{"HalfATlsHandshake", std::string("\x16\x03\x01", 3), false, NeverAnswer}),
    [](const testing::TestParamInfo<StuckCase>& info) { return info.param.name; });

// Input the server must refuse by itself, with the status line it has to answer.
struct MalformedCase {
    const char* name;
    std::string bytes;
    std::string statusLine;
    bool recorded; // the head was fine, the body was not
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerMalformed : public testing::TestWithParam<MalformedCase> {};

// The refusal has to be a real answer that announces the close and is followed by it; neither the
// handler nor later clients may notice the bad request.
TEST_P(RawServerMalformed, IsAnsweredAndTheConnectionClosed) {
    const MalformedCase& c = GetParam();
    std::atomic<int> calls = 0;
    RawServerOptions options;
    // A hard limit on the body size: going over it is answered with 413, unlike maxBodyInMemory,
    // which only limits what the record keeps.
    options.maxBodyBytes = 1000;
    RawServer server(
        [&](const RecordedRequest&) {
            ++calls;
            return Response::xml("<ok/>");
        },
        options);
    {
        RawClient client(server.port());
        client.send(c.bytes);
        // Only the head is awaited, as the checks need just the status line and the Connection
        // header.
        std::string reply = client.readUntil("\r\n\r\n");
        EXPECT_TRUE(reply.starts_with(c.statusLine)) << reply;
        EXPECT_NE(reply.find("Connection: close\r\n"), std::string::npos);
        EXPECT_TRUE(client.closedByPeer());
    }
    ExpectServing(server);
    auto requests = server.requests();
    EXPECT_EQ(calls, 1); // only the request that proves the server still serves
    // The request from ExpectServing() is always there; a bad body adds its own record in front,
    // because its head had been accepted.
    ASSERT_EQ(requests.size(), c.recorded ? 2u : 1u);
    if (c.recorded) {
        EXPECT_FALSE(requests[0].complete);
    }
}

// The chunk size 800 is hexadecimal for 2048 bytes, over the limit of 1000. BodyTooLarge sends no
// body at all, so the announced 5000 must be enough to refuse it. UnknownCoding lacks a Host as
// well but expects 501, so the coding decides before the missing Host does. The binary case passes
// its length of 8 because its first byte is zero, where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawServerMalformed,
    testing::Values(
        MalformedCase{"NoVersion", "GET /\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n", false},
        MalformedCase{"SpaceInHeaderName", "GET / HTTP/1.1\r\nBad Header: x\r\n\r\n",
                      "HTTP/1.1 400 Bad Request\r\n", false},
        MalformedCase{"BareLineFeeds", "GET / HTTP/1.1\nHost: h\n\n",
                      "HTTP/1.1 400 Bad Request\r\n", false},
        MalformedCase{"Binary", std::string("\x00\x01\x02\xff\r\n\r\n", 8),
                      "HTTP/1.1 400 Bad Request\r\n", false},
        MalformedCase{
            "BadChunkSize",
            "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nzz\r\n",
            "HTTP/1.1 400 Bad Request\r\n", true},
        MalformedCase{"UnknownCoding", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n",
                      "HTTP/1.1 501 Not Implemented\r\n", false},
        MalformedCase{"HeadTooLarge", "GET / HTTP/1.1\r\nX: " + std::string(70000, 'a'),
                      "HTTP/1.1 431 Request Header Fields Too Large\r\n", false},
        MalformedCase{"BodyTooLarge", "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5000\r\n\r\n",
                      "HTTP/1.1 413 Content Too Large\r\n", true},
        MalformedCase{"ChunkedBodyTooLarge",
                      "POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n800\r\n" +
                          std::string(2048, 'c') + "\r\n",
                      "HTTP/1.1 413 Content Too Large\r\n", true},
        MalformedCase{"NoHost", "GET / HTTP/1.1\r\nX: y\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n",
                      false},
        MalformedCase{"TwoHosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n",
                      "HTTP/1.1 400 Bad Request\r\n", false},
        MalformedCase{"TwoHostsHttp10", "GET / HTTP/1.0\r\nHost: a\r\nhost: a\r\n\r\n",
                      "HTTP/1.1 400 Bad Request\r\n", false}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// The first upload of each round is cut by the server after 1000 body bytes, and the same session
// then repeats it. Both framings go through this, since the limit counts body bytes and not the
// chunk lines between them.
TEST(RawServer, UploadDroppedMidBodyIsRecordedAndTheRetryGoesThrough) {
    RawServerOptions options;
    std::atomic<int> heads = 0;
    // Called once a request's head is in and before its body is taken. A plan left at its defaults
    // lets the body through whole.
    options.onHeaders = [&](const RecordedRequest&) {
        BodyPlan plan;
        // The increment happens with the test, so only the first head after a reset gets a cut.
        if (heads++ == 0) {
            plan.dropAfterBodyBytes = 1000;
        }
        return plan;
    };
    RawServer server(Answer(Response::xml("<ok/>")), options);
    std::string body = BinaryBody(256 * 1024);
    for (bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "Content-Length");
        // Starts the round afresh: the next upload is again the first, and the records are counted
        // from 0.
        heads = 0;
        server.clearRequests();
        // Each attempt has its own reader, because the dropped upload leaves the first one
        // somewhere inside the body.
        BodyReader first;
        BodyReader second;
        CurlSession session;
        CurlResult dropped = session.perform(server.httpUrl("/up"), [&](CURL* easy) {
            SetUpPost(session, easy, body, first, chunked);
        });
        EXPECT_NE(dropped.code, CURLE_OK);
        CurlResult retried = session.perform(server.httpUrl("/up"), [&](CURL* easy) {
            SetUpPost(session, easy, body, second, chunked);
        });
        ASSERT_EQ(retried.code, CURLE_OK) << retried.error;

        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_FALSE(requests[0].complete);
        // Exactly the limit, although the client may well have sent more before it noticed the
        // cut.
        EXPECT_EQ(requests[0].bodySize, 1000u);
        EXPECT_TRUE(requests[0].body == body.substr(0, 1000));
        EXPECT_TRUE(requests[1].complete);
        EXPECT_TRUE(requests[1].body == body);
        // The dropped connection is gone, so the retry must have opened a new one.
        EXPECT_NE(requests[0].connection, requests[1].connection);
    }
}

// A limit of 0 is a real limit, unlike one left unset: the connection ends straight after the
// head, even for a GET that has no body. The request is recorded all the same.
TEST(RawServer, DropRightAfterTheHeadersAnswersNothing) {
    RawServerOptions options;
    options.onHeaders = [](const RecordedRequest&) { return BodyPlan{0, nullptr}; };
    RawServer server(Answer(Response::xml("<ok/>")), options);
    RawClient client(server.port());
    client.send("GET /gone HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(client.readAll(), "");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/gone");
}

// The body is read to its end and counted, but only its first 1000 bytes are kept. `bodyTruncated`
// speaks of the record, so it can be true together with `complete`.
TEST(RawServer, BodyBeyondTheMemoryLimitIsCountedNotKept) {
    RawServerOptions options;
    options.maxBodyInMemory = 1000;
    RawServer server(Answer(Response::xml("<ok/>")), options);
    std::string body = BinaryBody(5000);
    BodyReader reader;
    CurlSession session;
    CurlResult result = session.perform(
        server.httpUrl(), [&](CURL* easy) { SetUpPost(session, easy, body, reader, false); });
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].complete);
    EXPECT_TRUE(requests[0].bodyTruncated);
    EXPECT_EQ(requests[0].bodySize, 5000u);
    EXPECT_TRUE(requests[0].body == body.substr(0, 1000));
}

// With a sink the body goes there piece by piece. The record keeps the full count but no bytes,
// and is marked as truncated.
TEST(RawServer, SinkTakesTheBodyInsteadOfMemory) {
    std::mutex mutex;
    std::string sunk;
    RawServer server(Answer(Response::xml("<ok/>")));
    // The hook can also be installed on a running server, as here, as long as that happens before
    // the request it is meant for.
    server.setHeadersHook([&](const RecordedRequest&) {
        BodyPlan plan;
        plan.sink = [&](std::string_view piece) {
            // The sink runs on a thread of the server, while the test reads `sunk` at the end
            // under the same mutex.
            std::lock_guard lock(mutex);
            sunk.append(piece);
        };
        return plan;
    });
    std::string body = BinaryBody(200000);
    BodyReader reader;
    CurlSession session;
    CurlResult result = session.perform(
        server.httpUrl(), [&](CURL* easy) { SetUpPost(session, easy, body, reader, true); });
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].body.empty());
    EXPECT_TRUE(requests[0].bodyTruncated);
    EXPECT_EQ(requests[0].bodySize, body.size());
    std::lock_guard lock(mutex);
    EXPECT_TRUE(sunk == body);
}

// What a body plan holds (a lab's form parser, its record) goes once the answer is there: an
// idle kept-alive connection must not keep its last request.
TEST(RawServer, AKeptAliveConnectionLetsGoOfItsRequestOnceAnswered) {
    std::mutex mutex;
    // Observes the object without keeping it alive: it expires when the last copy of the plan's
    // sink is destroyed.
    std::weak_ptr<std::string> last;
    RawServerOptions options;
    options.recordRequests = false;
    RawServer server(Answer(Response::xml("<ok/>")), options);
    server.setHeadersHook([&](const RecordedRequest&) {
        // Once the hook returns, the sink's capture is the only owner, so the string lives exactly
        // as long as the sink does.
        auto kept = std::make_shared<std::string>();
        std::lock_guard lock(mutex);
        last = kept;
        BodyPlan plan;
        plan.sink = [kept](std::string_view piece) { kept->append(piece); };
        return plan;
    });
    RawClient client(server.port());
    for (const char* target : {"/first", "/second"}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(client.send(std::string("POST ") + target +
                                " HTTP/1.1\r\nHost: lab\r\nContent-Length: 5\r\n\r\nhello"));
        ASSERT_NE(client.readUntil("<ok/>").find("<ok/>"), std::string::npos);
        std::lock_guard lock(mutex);
        EXPECT_TRUE(last.expired()) << "the answered request is still held";
    }
}

// The answer is `body` sent `repeat` times over, which allows large answers from a small pattern.
struct LargeCase {
    const char* name;
    std::string body;
    std::uint64_t repeat;
};

void PrintTo(const LargeCase& c, std::ostream* os) {
    *os << c.name;
}

class RawServerLargeBody : public testing::TestWithParam<LargeCase> {};

// Checks the answer as it streams in, so that even the largest one is not stored on the client's
// side.
TEST_P(RawServerLargeBody, ArrivesWhole) {
    const LargeCase& c = GetParam();
    Response response;
    response.body = c.body;
    response.bodyRepeat = c.repeat;
    RawServer server(Answer(response));
    // State of the comparison across callbacks: `received` is the position within the whole
    // answer, not within one piece.
    struct Check {
        const std::string* pattern;
        std::uint64_t received = 0;
        bool matches = true;
    } check{&c.body};
    CurlResult result = Fetch(server.httpUrl(), [&](CURL* easy) {
        // Replaces the target and the callback that perform() has just set, so result.body stays
        // empty. Both must change together, as the new callback reads its pointer as a Check.
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &check);
        // The unary plus turns the lambda into a plain function pointer; curl_easy_setopt() is
        // variadic and would otherwise be passed the lambda object itself.
        curl_easy_setopt(
            easy, CURLOPT_WRITEFUNCTION,
            +[](char* data, std::size_t size, std::size_t count, void* user) -> std::size_t {
                auto* check = static_cast<Check*>(user);
                const std::string& pattern = *check->pattern;
                // The position decides which pattern byte is due: after 2500 bytes of a 1000-byte
                // pattern the next one is number 500. The comparison stops at the first mismatch.
                for (std::size_t i = 0; i < size * count && check->matches; ++i) {
                    check->matches = data[i] == pattern[(check->received + i) % pattern.size()];
                }
                // Counted even after a mismatch, and the full size is returned, so the transfer
                // runs on and the length check stays meaningful.
                check->received += size * count;
                return size * count;
            });
    });
    ASSERT_EQ(result.code, CURLE_OK) << result.error;
    EXPECT_EQ(check.received, c.body.size() * c.repeat);
    EXPECT_TRUE(check.matches);
}

// In total 200000000, 3000001, 458759 and 16777216 bytes. 65537 is one more than 64 KiB, so the
// repeats drift against buffers of a power of two.
INSTANTIATE_TEST_SUITE_P(Cases, RawServerLargeBody,
                         testing::Values(LargeCase{"Repeated200MB", BinaryBody(1000), 200000},
                                         LargeCase{"OneByteRepeated", "x", 3000001},
                                         LargeCase{"OddPieceRepeated", BinaryBody(65537), 7},
                                         LargeCase{"OneLargeString", BinaryBody(16 << 20), 1}),
                         [](const testing::TestParamInfo<LargeCase>& info) {
                             return info.param.name;
                         });

// If the server ran one handler at a time, the first would wait out its 10 s and answer 503, and
// the status checks would fail.
TEST(RawServer, HandlersOfConcurrentRequestsRunConcurrently) {
    std::mutex mutex;
    std::condition_variable arrived;
    int inside = 0;
    RawServer server([&](const RecordedRequest&) {
        // The lock is given up while waiting, which is what lets the second handler in to raise
        // the count.
        std::unique_lock lock(mutex);
        ++inside;
        arrived.notify_all();
        // Each handler waits for the other: answered only when both run at the same time.
        bool both = arrived.wait_for(lock, 10s, [&] { return inside >= 2; });
        return both ? Response::xml("<ok/>") : Response::text(503, "Alone");
    });
    CurlResult first;
    CurlResult second;
    // One request needs a thread of its own because Fetch() blocks until it is answered. `second`
    // may be read only after the join.
    std::thread other([&] { second = Fetch(server.httpUrl("/b")); });
    first = Fetch(server.httpUrl("/a"));
    other.join();
    EXPECT_EQ(first.status, 200);
    EXPECT_EQ(second.status, 200);
}

// Three faults on one server, each answered with an error status; the server must survive each to
// answer the next.
TEST(RawServer, HandlerFaultsBecomeServerAnswers) {
    RawServer server(
        [](const RecordedRequest&) -> Response { throw std::runtime_error("handler broke"); });
    CurlResult thrown = Fetch(server.httpUrl());
    EXPECT_EQ(thrown.status, 500);
    // The exception's text becomes the body, with a line feed added.
    EXPECT_EQ(thrown.body, "handler broke\n");

    // Without a handler a request is still answered, with 404.
    server.setHandler(nullptr);
    EXPECT_EQ(Fetch(server.httpUrl()).status, 404);

    Response absurd;
    absurd.body = "xy";
    // Two bytes times 2^64 - 1 do not fit in 64 bits; the length must be refused with 500 instead
    // of being sent wrapped around.
    absurd.bodyRepeat = ~std::uint64_t{0};
    server.setHandler(Answer(absurd));
    EXPECT_EQ(Fetch(server.httpUrl()).status, 500);
    // Requests that end in a fault are recorded like the others.
    EXPECT_EQ(server.requestCount(), 3u);
}

} // namespace
} // namespace lumetra::lab

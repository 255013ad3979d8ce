// Clients that hold connections without finishing anything, and more connections than the
// server takes: each is closed after its own time-out, and the server keeps answering.
#include "CurlSession.h"
#include "RawClient.h"
#include "lumetra/lab/RawServer.h"

#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace lumetra::lab {
namespace {

using test::CurlResult;
using test::Fetch;
using test::RawClient;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kShort = 400ms;
constexpr auto kLong = 20s;

enum class Limit { Handshake, Head, Idle, Stall };

struct StallCase {
    const char* name;
    Limit limit;      // the only short time-out
    std::string sent; // what the client sends before it goes quiet
    bool answered;    // the sent bytes make a whole request, answered before the wait
    bool dribble;     // keeps sending a byte every 50 ms after `sent`
};

void PrintTo(const StallCase& c, std::ostream* os) {
    *os << c.name;
}

RawServerOptions OptionsFor(Limit limit) {
    RawServerOptions options;
    options.connections.handshakeTimeout = limit == Limit::Handshake ? kShort : kLong;
    options.connections.headTimeout = limit == Limit::Head ? kShort : kLong;
    options.connections.idleTimeout = limit == Limit::Idle ? kShort : kLong;
    options.connections.stallTimeout = limit == Limit::Stall ? kShort : kLong;
    return options;
}

class RawServerTimeOut : public testing::TestWithParam<StallCase> {};

TEST_P(RawServerTimeOut, ClosesTheConnectionAndKeepsServing) {
    const StallCase& c = GetParam();
    RawServer server([](const RecordedRequest&) { return Response::xml("<ok/>"); },
                     OptionsFor(c.limit));
    RawClient client(server.port());
    Clock::time_point start = Clock::now();
    if (!c.sent.empty()) {
        ASSERT_TRUE(client.send(c.sent));
    }
    if (c.answered) {
        EXPECT_NE(client.readUntil("<ok/>").find("<ok/>"), std::string::npos);
        start = Clock::now();
    }
    bool closed = false;
    if (c.dribble) {
        // A head sent a byte at a time must not keep extending its time-out.
        while (!closed && Clock::now() - start < 5s) {
            std::this_thread::sleep_for(50ms);
            closed = !client.send("x");
        }
    }
    closed = closed || client.closedByPeer();
    auto waited = Clock::now() - start;
    EXPECT_TRUE(closed);
    EXPECT_GE(waited, kShort - 50ms);
    EXPECT_LT(waited, 4s); // less than the dribbling lasts
    CurlResult result = Fetch(server.httpUrl("/after"));
    EXPECT_EQ(result.status, 200) << result.error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RawServerTimeOut,
    testing::Values(
        StallCase{"SilentAfterConnecting", Limit::Head, "", false, false},
        StallCase{"HalfAHead", Limit::Head, "GET / HTTP/1.1\r\nHost:", false, false},
        StallCase{"HeadSentByteByByte", Limit::Head, "GET / HTTP/1.1\r\nX-Slow: ", false, true},
        StallCase{"HalfATlsHandshake", Limit::Handshake, std::string("\x16\x03\x01", 3), false,
                  false},
        StallCase{"IdleKeptAlive", Limit::Idle, "GET / HTTP/1.1\r\nHost: h\r\n\r\n", true, false},
        StallCase{"BodyStopsArriving", Limit::Stall,
                  "POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc", false, false}),
    [](const testing::TestParamInfo<StallCase>& info) { return info.param.name; });

// At the limit, the connection that has waited longest for its request's head gives its
// place to a newcomer; the others keep theirs.
TEST(RawServerLimit, TheOldestConnectionStillSendingItsHeadMakesRoom) {
    RawServerOptions options;
    options.connections.maxConnections = 3;
    options.connections.headTimeout = kLong;
    RawServer server([](const RecordedRequest&) { return Response::xml("<ok/>"); }, options);
    std::vector<std::unique_ptr<RawClient>> waiting;
    for (int i = 0; i < 3; ++i) {
        waiting.push_back(std::make_unique<RawClient>(server.port()));
        waiting.back()->send("GET /slow HTTP/1.1\r\nHost: h\r\n");
        // Accepted in this order.
        std::this_thread::sleep_for(50ms);
    }
    Clock::time_point start = Clock::now();
    CurlResult newest = Fetch(server.httpUrl("/newest"));
    EXPECT_EQ(newest.status, 200) << newest.error;
    EXPECT_LT(Clock::now() - start, 2s);
    EXPECT_TRUE(waiting[0]->closedByPeer());
    waiting[2]->send("\r\n");
    EXPECT_NE(waiting[2]->readUntil("<ok/>").find("<ok/>"), std::string::npos);
}

// Only when every connection is busy with a request is a newcomer refused, at once instead of
// left waiting unanswered; the places come back as the requests end.
TEST(RawServerLimit, RefusesNewcomersWith503WhenEveryConnectionIsBusy) {
    RawServerOptions options;
    options.connections.maxConnections = 2;
    std::atomic<int> inside{0};
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RawServer server(
        [&](const RecordedRequest& request) {
            if (request.path() == "/busy") {
                ++inside;
                released.wait();
            }
            return Response::xml("<ok/>");
        },
        options);
    std::vector<std::thread> busy;
    std::vector<long> statuses(2);
    for (int i = 0; i < 2; ++i) {
        busy.emplace_back([&, i] { statuses[i] = Fetch(server.httpUrl("/busy")).status; });
    }
    for (Clock::time_point until = Clock::now() + 5s; inside < 2 && Clock::now() < until;) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(inside.load(), 2);
    Clock::time_point start = Clock::now();
    CurlResult refused = Fetch(server.httpUrl("/newest"));
    EXPECT_EQ(refused.status, 503) << refused.error;
    EXPECT_LT(Clock::now() - start, 2s);

    release.set_value();
    for (std::thread& t : busy) {
        t.join();
    }
    EXPECT_EQ(statuses, (std::vector<long>{200, 200}));
    long status = 0;
    for (Clock::time_point until = Clock::now() + 5s; status != 200 && Clock::now() < until;) {
        std::this_thread::sleep_for(50ms);
        status = Fetch(server.httpUrl("/later")).status;
    }
    EXPECT_EQ(status, 200);
}

// A stop lets the request under way finish and be answered, closes the connection that only
// waits, and takes no new one.
TEST(RawServerLimit, DrainAnswersTheRequestUnderWayAndTakesNothingNew) {
    RawServer server(
        [](const RecordedRequest& request) {
            if (request.path() == "/slow") {
                std::this_thread::sleep_for(300ms);
            }
            return Response::xml("<ok/>");
        },
        {});
    RawClient idle(server.port());
    RawClient sending(server.port());
    sending.send("POST /slow HTTP/1.1\r\nHost: h\r\nContent-Length: 6\r\n\r\nabc");
    std::this_thread::sleep_for(100ms);
    std::thread rest([&] {
        std::this_thread::sleep_for(200ms);
        sending.send("def");
    });
    Clock::time_point start = Clock::now();
    server.drain(5s);
    EXPECT_LT(Clock::now() - start, 4s);
    rest.join();
    std::string answer = sending.readAll();
    EXPECT_NE(answer.find("HTTP/1.1 200"), std::string::npos) << answer;
    EXPECT_NE(answer.find("<ok/>"), std::string::npos) << answer;
    EXPECT_TRUE(idle.closedByPeer());
    EXPECT_NE(Fetch(server.httpUrl("/after")).status, 200);
}

TEST(RawServerLimit, IdleConnectionsThatTimeOutMakeRoom) {
    RawServerOptions options;
    options.connections.maxConnections = 2;
    options.connections.headTimeout = kShort;
    RawServer server([](const RecordedRequest&) { return Response::xml("<ok/>"); }, options);
    RawClient first(server.port());
    RawClient second(server.port());
    EXPECT_TRUE(first.closedByPeer());
    EXPECT_TRUE(second.closedByPeer());
    CurlResult result = Fetch(server.httpUrl("/after"));
    EXPECT_EQ(result.status, 200) << result.error;
}

} // namespace
} // namespace lumetra::lab

// The lab under clients that try to exhaust it: idle and half-open connections, requests
// without a proper Host, large posts without a session, parallel downloads, password guessing,
// and a data folder others can read. Memory and throughput figures are in bench/lab_load.
#include "LabFixture.h"
#include "PasswordChecks.h"
#include "RawClient.h"
#include "RequestRecorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lumetra::lab::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using demo::PasswordChecks;

// A wrong password and a lock-out both answer with this status, so the tests below tell them apart
// by timing or by sending the right password.
constexpr int kLoginFailed = 11;

class HostileLoadTest : public LabFixture {
protected:
    std::string loginQuery(const std::string& login, const std::string& password) const {
        return "login=" + login + "&pw=" + password +
               "&seid=1&swid=1&swversion=1.00.400&langid=DEU&oemid=0";
    }
    // The service status of a login, and how long the answer took.
    int tryLogin(LabClient& client, const std::string& login, const std::string& password,
                 Clock::duration* took = nullptr) {
        Clock::time_point start = Clock::now();
        HttpResult result =
            client.get(scriptUrl("SessionLogin", loginQuery(login, password), true));
        if (took) {
            *took = Clock::now() - start;
        }
        EXPECT_EQ(result.status, 200) << result.body;
        return XmlAnswer(result.body).status();
    }
    int tryLogin(const std::string& login, const std::string& password,
                 Clock::duration* took = nullptr) {
        return tryLogin(client(), login, password, took);
    }
    // How long the lab held back its answer to the latest login.
    std::chrono::milliseconds lastLoginHeldBack() {
        auto logins = lab().requests("SessionLogin");
        return logins.empty() ? std::chrono::milliseconds(-1) : logins.back().heldBack;
    }
    // Waits for a state of the lab, not for a time; false after a generous limit.
    static bool WaitUntil(const std::function<bool()>& reached) {
        const auto limit = Clock::now() + 30s;
        while (!reached()) {
            if (Clock::now() > limit)
                return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }
};

TEST_F(HostileLoadTest, IdleAndHalfOpenConnectionsAreClosedAndTheOldestMakesRoomAtTheCap) {
    DemoLabOptions options = labOptions();
    options.connections = {500ms, 500ms, 500ms, 500ms, 4};
    startLab(options);
    RawClient silent(lab().port());
    RawClient halfHandshake(lab().port());
    halfHandshake.send(std::string("\x16\x03\x01", 3));
    RawClient slowHead(lab().port());
    slowHead.send("GET /zorv/GetCountries.cpl HTTP/1.1\r\nHost:");
    RawClient keptAlive(lab().port());
    keptAlive.send("GET /zorv/GetCountries.cpl?no-cache=1 HTTP/1.1\r\nHost: lab\r\n\r\n");
    EXPECT_NE(keptAlive.readUntil("HTTP/1.1 200").find("HTTP/1.1 200"), std::string::npos);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 200)
        << "the connection that waited longest for its head gave way";
    EXPECT_LT(Clock::now() - start, 400ms) << "served at once, before any time-out";
    EXPECT_TRUE(silent.closedByPeer());

    for (RawClient* held : {&halfHandshake, &slowHead, &keptAlive}) {
        EXPECT_TRUE(held->closedByPeer());
    }
    EXPECT_LT(Clock::now() - start, 5s);
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 200);
}

// One client holds every connection with a head it never finishes (and its time-out is long):
// each newcomer is served all the same, at the cost of that client's oldest connection.
TEST_F(HostileLoadTest, ASlowHeaderFloodLocksNoClientOut) {
    DemoLabOptions options = labOptions();
    options.connections.headTimeout = 60s;
    options.connections.maxConnections = 64;
    startLab(options);
    std::vector<std::unique_ptr<RawClient>> flood;
    for (int i = 0; i < 64; ++i) {
        flood.push_back(std::make_unique<RawClient>(lab().port()));
        flood.back()->send("GET /zorv/GetCountries.cpl HTTP/1.1\r\nHost: lab\r\nX-Slow: ");
    }
    Clock::time_point start = Clock::now();
    for (int i = 0; i < 10; ++i) {
        LabClient fresh(lab().caFile());
        EXPECT_EQ(fresh.get(scriptUrl("GetCountries")).status, 200) << i;
    }
    EXPECT_LT(Clock::now() - start, 5s);
    // Each newcomer that ends gives its place back: one of the flood went, its oldest.
    EXPECT_TRUE(flood.front()->closedByPeer());
    EXPECT_TRUE(flood.back()->send("\r\n\r\n"));
    EXPECT_NE(flood.back()->readUntil("HTTP/1.1 200").find("HTTP/1.1 200"), std::string::npos)
        << "the newest of the flood is still served";
}

// A stop while orders are placed answers what is in flight and takes nothing new; the lab
// started again on its data holds what was answered.
TEST_F(HostileLoadTest, AStopAnswersTheRequestsInFlightAndARestartKeepsThem) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    lab().faults().inject("StartOrder", Fault::wait(600ms), 3);
    std::vector<std::string> orderIds(3);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < orderIds.size(); ++i) {
        clients.emplace_back([&, i] {
            LabClient own(lab().caFile());
            XmlAnswer answer(
                own.get(scriptUrl("StartOrder", "sid=" + sid + "&username=" + anna.userName)).body);
            orderIds[i] = answer.text("/StartOrder/OrderId").value_or("");
        });
    }
    // The faults are taken as the requests arrive.
    ASSERT_TRUE(WaitUntil([&] { return lab().faults().pending("StartOrder") == 0; }));
    RawClient idle(lab().port());
    Clock::time_point start = Clock::now();
    lab().drain(5s);
    EXPECT_LT(Clock::now() - start, 3s);
    for (std::thread& t : clients) {
        t.join();
    }
    for (const std::string& id : orderIds) {
        EXPECT_FALSE(id.empty()) << "every order in flight was answered";
    }
    EXPECT_TRUE(idle.closedByPeer());
    EXPECT_NE(client().get(scriptUrl("GetCountries")).code, CURLE_OK) << "nothing new is taken";

    startLab();
    for (const std::string& id : orderIds) {
        EXPECT_TRUE(lab().store().order(id)) << id;
    }
}

// The name becomes part of the test's name; the head comes without its final line breaks, which
// the test adds.
struct HostCase {
    const char* name;
    std::string head;
};

class HostHeaderTest : public HostileLoadTest, public testing::WithParamInterface<HostCase> {};

TEST_P(HostHeaderTest, IsAnswered400) {
    RawClient raw(lab().port());
    // The first line break ends the last header line, the second ends the head.
    raw.send(GetParam().head + "\r\n\r\n");
    EXPECT_TRUE(raw.readUntil("\r\n").starts_with("HTTP/1.1 400 "));
    EXPECT_TRUE(raw.closedByPeer());
    // A bad request must cost only its own connection.
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 200);
}

// The test names come from the cases, which must therefore use only letters, digits and
// underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostHeaderTest,
    testing::Values(HostCase{"NoHost", "GET /zorv/GetCountries.cpl HTTP/1.1"},
                    HostCase{"TwoHosts",
                             "GET /zorv/GetCountries.cpl HTTP/1.1\r\nHost: a\r\nHost: b"}),
    [](const testing::TestParamInfo<HostCase>& info) { return info.param.name; });

TEST_F(HostileLoadTest, LargePostsWithoutASessionKeepOnlySummariesWithinTheBudget) {
    // One post carries 4 * 61440 = 245760 bytes of field data, close to the whole budget of
    // 262144. Keeping full bodies would exceed it by the second post.
    constexpr std::size_t kBudget = 256 * 1024;
    DemoLabOptions options = labOptions();
    options.maxRecordedBytes = kBudget;
    startLab(options);
    std::vector<FormPart> parts;
    for (int i = 0; i < 4; ++i) {
        parts.push_back({"big" + std::to_string(i), std::string(60 * 1024, 'a' + i)});
    }
    for (int i = 0; i < 100; ++i) {
        HttpResult result = client().postForm(scriptUrl("AddOrderItems"), parts);
        ASSERT_EQ(result.status, 200);
    }
    std::vector<LabRequest> record = lab().requests();
    ASSERT_FALSE(record.empty());
    // The newest request is kept and numbered 100, even if older ones had to make room for it.
    EXPECT_EQ(record.back().sequence, 100u);
    // The true body size is recorded although the values are shortened. Multipart framing makes it
    // larger than the fields alone.
    EXPECT_GT(record.back().bodyBytes, 4u * 60 * 1024);
    // Adds up the cost again from the outside, using the recorder's own measure, instead of
    // relying on a total it reports.
    std::size_t cost = 0;
    for (const LabRequest& request : record) {
        cost += demo::RequestRecorder::Cost(request);
        for (const auto& [name, value] : request.params) {
            EXPECT_LE(value.size(), demo::RequestRecorder::kMaxValueBytes);
        }
    }
    EXPECT_LE(cost, kBudget);
    EXPECT_TRUE(lab().waitForRequests(100, 0ms)) << "requests dropped from the record count";
}

// Bodies being read share a budget beyond each one's own limit: one that would take it past
// the budget is refused as busy, and what an answered body took comes back.
TEST_F(HostileLoadTest, FormBodiesBeyondTheMemoryBudgetAreRefusedBusy) {
    DemoLabOptions options = labOptions();
    options.maxBodyMemory = 1024 * 1024;
    startLab(options);
    std::vector<FormPart> large;
    // Twenty fields of 61440 bytes make 1228800, above the budget of 1048576, so this single body
    // is too much.
    for (int i = 0; i < 20; ++i) {
        large.push_back({"t" + std::to_string(i), std::string(60 * 1024, 'a')});
    }
    HttpResult refused = client().postForm(scriptUrl("CalcOrder"), large);
    EXPECT_EQ(refused.status, 503);
    EXPECT_NE(std::find(refused.headers.begin(), refused.headers.end(), "Retry-After: 5"),
              refused.headers.end());
    // A refused request is still recorded, with the status it was given.
    ASSERT_FALSE(lab().requests("CalcOrder").empty());
    EXPECT_EQ(lab().requests("CalcOrder").back().httpStatus, 503);

    large.erase(
        large.begin() + 8,
        large.end()); // half the budget: fits, and fits again once the last one gave it back
    // Eight fields are 491520 bytes, so one post fits, but four add up to 1966080. They succeed
    // only if the memory is released after each answer.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(client().postForm(scriptUrl("CalcOrder"), large).status, 200) << "post " << i;
    }
}

TEST_F(HostileLoadTest, ALargeFieldIsRecordedAsItsExcerpt) {
    // The recognisable start lets the test see that an excerpt keeps the beginning of a value.
    std::string value = "start" + std::string(60 * 1024, 'x');
    std::string longName(2000, 'n');
    std::vector<FormPart> parts = {{"sid", "nosuch"}, {"note", value}, {longName, "v"}};
    post("CalcOrder", parts);
    std::vector<LabRequest> record = lab().requests("CalcOrder");
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].param("sid"), "nosuch");
    std::optional<std::string> note = record[0].param("note");
    ASSERT_TRUE(note);
    // Compares with the function itself, so a change of the cutting length does not break this
    // test.
    EXPECT_EQ(*note, demo::RequestRecorder::Excerpt(value));
    EXPECT_TRUE(note->starts_with("startxxx"));
    EXPECT_TRUE(note->ends_with("..."));
    EXPECT_LE(note->size(), demo::RequestRecorder::kMaxValueBytes);
    ASSERT_EQ(record[0].params.size(), 3u);
    // Names are shortened as well as values, and the fields keep the order in which they were
    // sent.
    EXPECT_EQ(record[0].params[2].first, demo::RequestRecorder::Excerpt(longName));
    EXPECT_GT(record[0].bodyBytes, value.size());
}

TEST(RequestRecorderSummary, CutsLongValuesOnWholeCharacters) {
    LabRequest request;
    std::string umlauts;
    // Ends at exactly 3000 bytes, which are 1500 characters of two bytes each.
    while (umlauts.size() < 3000) {
        umlauts += "\xc3\xa4"; // ä
    }
    request.params = {{"short", "kept"}, {"long", umlauts}};
    demo::RequestRecorder::Summarize(&request);
    EXPECT_EQ(request.params[0].second, "kept");
    const std::string& cut = request.params[1].second;
    EXPECT_LE(cut.size(), demo::RequestRecorder::kMaxValueBytes);
    // A cut in the middle of a character would leave a lone \xc3 before the dots.
    EXPECT_TRUE(cut.ends_with("\xc3\xa4..."));
}

TEST_F(HostileLoadTest, ParallelDownloadsOfALargeFileArriveWhole) {
    std::string sid = login();
    CustomerLogin anna = newCustomer(sid);
    std::string orderId = startOrder(sid, anna.userName);
    // The item names the image "big", the same name the upload below uses.
    ASSERT_EQ(post("AddOrderItems", itemParts(sid, orderId, {{101, 1, "big"}})).status(), 0);
    // The odd 17 bytes keep the size from being a multiple of a usual buffer size, so the last
    // piece is a short one.
    const std::string bytes = JpegLikeBytes(3 * 1024 * 1024 + 17);
    std::string imgId = upload(sid, "big", bytes).text("/Upload/Images/Image/ImgId").value_or("");
    ASSERT_FALSE(imgId.empty());

    // Sized in advance because the threads write into the elements by reference; growing the
    // vector later would move them.
    std::vector<HttpResult> results(4);
    std::vector<std::thread> downloads;
    for (HttpResult& result : results) {
        // The address is built here on the main thread and copied into the lambda, while the
        // result is filled in place. Nothing may read it before the join below.
        downloads.emplace_back([&, url = lab().rootUrl() + "lab/files/" + imgId] {
            LabClient own(lab().caFile());
            result = own.get(url);
        });
    }
    for (std::thread& download : downloads) {
        download.join();
    }
    for (const HttpResult& result : results) {
        EXPECT_EQ(result.status, 200);
        // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes of data; the size
        // is reported instead.
        EXPECT_TRUE(result.body == bytes) << result.body.size() << " bytes arrived";
    }
    // The connection that carried a file goes on serving.
    EXPECT_EQ(client().get(lab().rootUrl() + "lab/files/" + imgId).body.size(), bytes.size());
    EXPECT_EQ(client().get(scriptUrl("GetCountries")).status, 200);
}

// A lock-out holds back the answer that started it, so a client that waits for its answers
// only sees them slow down; one that sends in parallel is refused even with the password.
TEST_F(HostileLoadTest, RepeatedFailuresOfAnAccountSlowDownAndLockItOut) {
    // The lab's own record of how long it held each answer back, not the
    // client's clock: a loaded machine slows every answer down.
    DemoLabOptions options = labOptions();
    options.freeLoginFailuresPerAccount = 2;
    options.loginLockout = 400ms;
    options.maxLoginLockout = 5s;
    startLab(options);
    EXPECT_EQ(tryLogin("demo", "wrong1"), kLoginFailed);
    EXPECT_EQ(tryLogin("demo", "wrong2"), kLoginFailed);
    EXPECT_EQ(lastLoginHeldBack(), 0ms) << "free failures are answered at once";
    EXPECT_EQ(tryLogin("demo", "wrong3"), kLoginFailed);
    EXPECT_EQ(lastLoginHeldBack(), 400ms);
    EXPECT_EQ(lab().loginLockedFor("demo"), 0ms) << "the answer came when the lock-out ended";
    std::thread doubled([&] {
        LabClient own(lab().caFile());
        EXPECT_EQ(tryLogin(own, "demo", "wrong4"), kLoginFailed);
    });
    EXPECT_TRUE(WaitUntil([&] { return lab().loginLockedFor("demo") > 0ms; }));
    EXPECT_EQ(tryLogin("demo", "demo"), kLoginFailed) << "locked out, even with the password";
    doubled.join();
    std::vector<std::chrono::milliseconds> held;
    for (const LabRequest& r : lab().requests("SessionLogin"))
        held.push_back(r.heldBack);
    ASSERT_EQ(held.size(), 5u);
    EXPECT_EQ(std::max(held[3], held[4]), 800ms) << "each further failure doubles the lock-out";
    EXPECT_EQ(tryLogin("demo", "demo"), 0);
    EXPECT_EQ(tryLogin("demo", "wrong5"), kLoginFailed);
    EXPECT_EQ(lastLoginHeldBack(), 0ms) << "a success starts the count afresh";
}

TEST_F(HostileLoadTest, FailuresFromOneAddressLockItOutAcrossAccounts) {
    DemoLabOptions options = labOptions();
    options.freeLoginFailuresPerAddress = 3;
    // Both set to the same second, so a further failure cannot lengthen the lock-out.
    options.loginLockout = options.maxLoginLockout = 1s;
    startLab(options);
    for (int i = 0; i < 3; ++i) {
        // A new account name each time, so the failures add up for the address and not for one
        // account.
        EXPECT_EQ(tryLogin("guess" + std::to_string(i), "x"), kLoginFailed);
    }
    std::thread locking([&] {
        LabClient own(lab().caFile());
        EXPECT_EQ(tryLogin(own, "guess3", "x"), kLoginFailed);
    });
    std::this_thread::sleep_for(300ms);
    // This account has no failure of its own; it is refused because it comes from the locked
    // address.
    EXPECT_EQ(tryLogin("demo", "demo"), kLoginFailed);
    locking.join();
    // A small margin, so that the attempt does not fall on the very end of the lock-out.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(tryLogin("demo", "demo"), 0);
}

TEST_F(HostileLoadTest, ParallelWrongGuessesAreAllAnsweredAndHeldBack) {
    DemoLabOptions options = labOptions();
    options.loginLockout = options.maxLoginLockout = 3s;
    startLab(options);
    std::atomic<int> refused = 0;
    std::atomic<int> heldBack = 0;
    std::vector<std::thread> guesses;
    for (int i = 0; i < 30; ++i) {
        guesses.emplace_back([&, i] {
            LabClient own(lab().caFile());
            Clock::duration took{};
            // The comparison adds 0 or 1; the counters are atomic because thirty threads update
            // them.
            refused += tryLogin(own, "demo", "guess" + std::to_string(i), &took) == kLoginFailed;
            heldBack += took >= 1s;
        });
    }
    for (std::thread& guess : guesses) {
        guess.join();
    }
    EXPECT_EQ(refused, 30);
    // The free failures may be answered at once, and five more are allowed for as tolerance. One
    // second as the mark is far below the 3 s delay.
    EXPECT_GE(heldBack, 30 - options.freeLoginFailuresPerAccount - 5);
}

TEST(PasswordChecksPool, RunsNoMoreChecksAtOnceThanItsSizeAndLocksOutGuessers) {
    PasswordChecks::Limits limits;
    limits.concurrent = 2;
    // Ten seconds without growth, meant to outlast the rest of the test so that the account is
    // still locked at the end.
    limits.perAccount.firstDelay = limits.perAccount.maxDelay = 10s;
    PasswordChecks checks(true, limits);
    const std::string hash = checks.hash("right");
    std::atomic<bool> done = false;
    std::atomic<std::size_t> most = 0;
    std::thread watcher([&] {
        while (!done) {
            // Only this thread writes the maximum, so a separate load and store are enough.
            // Sampling can miss a short peak, so the check may overlook an excess but cannot
            // invent one.
            most = std::max(most.load(), checks.running());
        }
    });
    std::atomic<int> accepted = 0;
    std::atomic<int> delayed = 0;
    std::vector<std::thread> guesses;
    for (int i = 0; i < 40; ++i) {
        guesses.emplace_back([&, i] {
            PasswordChecks::Outcome outcome =
                checks.verify("account", "10.0.0." + std::to_string(i), hash, "wrong");
            accepted += outcome.accepted;
            delayed += outcome.delay.count() > 0;
        });
    }
    for (std::thread& guess : guesses) {
        guess.join();
    }
    // The watcher loops until this is set, so it has to come before the join.
    done = true;
    watcher.join();
    EXPECT_LE(most, 2u);
    EXPECT_EQ(accepted, 0);
    EXPECT_GE(delayed, 40 - limits.perAccount.freeFailures);
    // The right password is refused while the account is locked. The next line uses the same
    // address and hash with another account and succeeds, which ties the lock to the account.
    EXPECT_FALSE(checks.verify("account", "10.0.1.1", hash, "right").accepted);
    EXPECT_TRUE(checks.verify("other", "10.0.1.1", hash, "right").accepted);
}

TEST(PasswordChecksPool, AnAttemptThatFindsNoPlaceInTimeIsBusy) {
    PasswordChecks::Limits limits;
    limits.concurrent = 1;
    // No waiting for a place: an attempt that finds the pool full fails immediately.
    limits.wait = 0ms;
    PasswordChecks checks(false, limits); // real Argon2id: long enough to meet it running
    std::thread first([&] { checks.hash("one"); });
    // The second hash may start only once the first holds the single place; otherwise it could
    // take the place itself.
    while (checks.running() == 0) {
        std::this_thread::yield();
    }
    EXPECT_THROW(checks.hash("two"), demo::ServiceBusy);
    first.join();
    // The place is free again once the first check has ended.
    EXPECT_NO_THROW(checks.hash("three"));
}

mode_t ModeOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    // Masks out the file type and keeps the permission bits, including set-user-id, set-group-id
    // and sticky.
    return status.st_mode & 07777;
}

TEST_F(HostileLoadTest, DatabaseFilesArePrivateInAFolderOthersCouldRead) {
    // The lab must not have its database open while the folder is replaced.
    stopLab();
    std::string data = folder() + "/data";
    std::filesystem::remove_all(data);
    ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
    // mkdir filters its mode through the process mask, so the wide mode is set again explicitly.
    ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
    mode_t oldMask = ::umask(022);
    // Creates an empty database file in advance that others can read, since SQLite takes an empty
    // file as a new database. The lab has to narrow existing modes, not just create new files with
    // tight ones.
    int fd = ::open((data + "/lab.sqlite").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    startLab();
    login(); // a write, so that the journal files exist
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(data), 0700u);
    EXPECT_EQ(ModeOf(data + "/lab.sqlite"), 0600u);
    for (const char* journal : {"-wal", "-shm"}) {
        std::string path = data + "/lab.sqlite" + journal;
        // Whether these files exist depends on the journal's state, so a missing one is not a
        // failure.
        if (std::filesystem::exists(path)) {
            EXPECT_EQ(ModeOf(path), 0600u) << journal;
        }
    }
}

} // namespace
} // namespace lumetra::lab::test

// Login, logout and the keep-alive worker.
#include "SessionFixture.h"
#include "session/KeepAliveWorker.h"

#include <regex>
#include <thread>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;
using testsvc::SessionTest;

namespace {
// Lower-case hex digits in groups of 8, 4, 4, 4 and 12. It is used with regex_match, so extra text
// around the token fails.
const std::regex kToken("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
}

TEST_F(SessionTest, LoginSendsItsQueryOverHttpsAndFillsTheSession) {
    // Interval 0 keeps the worker from starting, so no refresh mixes with the requests examined
    // here.
    ASSERT_EQ(connection_->put_KeepAliveIntervalMinutes(0), S_OK);
    ASSERT_EQ(login(), S_OK);
    auto logins = service_.requestsFor("/zorv/SessionLogin.cpl");
    ASSERT_EQ(logins.size(), 1u);
    // Open was given an http root, so the move to TLS is the connection's own doing.
    EXPECT_TRUE(logins[0].tls);
    std::smatch m;
    std::string query = logins[0].query();
    // Outer blanks are gone from the account and the version, and "&" in the password is %26 while
    // "=" stays as it is. The 5 of oemid was given to Open. The last value differs from request to
    // request, so it is captured and judged by its shape.
    ASSERT_TRUE(
        std::regex_match(query, m,
                         std::regex("login=shop%20user&pw=p%26ss%20w=rd&seid=12&swid=77&swversion="
                                    "2\\.1%20beta&langid=FRA&oemid=5&no-cache=(.*)")))
        << query;
    EXPECT_TRUE(std::regex_match(m[1].str(), kToken));
    // The id comes from the login answer, so the catalogue is fetched after the login and within
    // its session. at(0) throws when no such request was made, which fails the test cleanly.
    EXPECT_EQ(service_.requestsFor("/zorv/GetAllOptions.cpl").at(0).query(), "sid=S3SS10N");

    std::string text;
    // Starts opposite to the ForceUpdate value expected below, so an untouched variable cannot
    // pass.
    VARIANT_BOOL flag = VARIANT_TRUE;
    LONG number = 0;
    EXPECT_EQ(connection_->get_SessionID(&text), S_OK);
    EXPECT_EQ(text, "S3SS10N");
    EXPECT_EQ(connection_->get_ClientSoftwareVersion(&text), S_OK);
    EXPECT_EQ(text, "2.0.1");
    EXPECT_EQ(connection_->get_ServerInfoTextAction(&number), S_OK);
    EXPECT_EQ(number, 2);
    EXPECT_EQ(connection_->get_NewClientPackageSizeBytes(&number), S_OK);
    EXPECT_EQ(number, 123456);
    EXPECT_EQ(connection_->get_ForceUpdate(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_FALSE);
    EXPECT_EQ(connection_->get_ImageServer(&text), S_OK);
    EXPECT_EQ(text, "http://images.example.invalid/up");
    // kLoginXml has no such element: a missing value reads as an empty string with S_OK, not as an
    // error.
    EXPECT_EQ(connection_->get_ClientUpgradeURL(&text), S_OK);
    EXPECT_EQ(text, "");
    // Currency and theme stand in the GetAllOptions answer, not in the login answer.
    EXPECT_EQ(connection_->get_Currency(&text), S_OK);
    EXPECT_EQ(text, "CHF");
    EXPECT_EQ(connection_->get_WebUploadTheme(&text), S_OK);
    EXPECT_EQ(text, "blue");
    EXPECT_EQ(connection_->get_IsLoggedIn(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);
    ComPtr<ILumetraServiceLanguage> language;
    ASSERT_EQ(connection_->get_CurrentServiceLanguage(language.GetAddressOf()), S_OK);
    language->get_Code(&text);
    EXPECT_EQ(text, "FRA");
}

TEST_F(SessionTest, LoginTwiceIsRefusedWithoutARequest) {
    connection_->put_KeepAliveIntervalMinutes(0);
    ASSERT_EQ(login(), S_OK);
    // Taken after the first login, so an equal count below proves that the refusal was decided
    // without asking the server.
    std::size_t before = service_.server().requestCount();
    EXPECT_EQ(login(), E_FAIL);
    EXPECT_EQ(errorText(),
              "CLumetraConnection::Login(2) : Session already open. You must call Logout() before "
              "attempting this operation.");
    EXPECT_EQ(service_.server().requestCount(), before);
}

TEST_F(SessionTest, LogoutAcceptsStatus100AndKeepsTheCurrentService) {
    connection_->put_KeepAliveIntervalMinutes(0);
    ASSERT_EQ(login(), S_OK);
    // Replaced once the login is done. Status 100 is not zero, yet Logout must take it as success
    // and still show it as the last status.
    service_.answer("SessionLogout.cpl",
                    Response::xml("<SessionLogout><Status>100</Status></SessionLogout>"));
    ASSERT_EQ(connection_->Logout(), S_OK);
    EXPECT_EQ(lastStatus(), 100);
    EXPECT_EQ(service_.requestsFor("/zorv/SessionLogout.cpl").at(0).query(), "sid=S3SS10N");

    std::string text;
    // From here on the session's own values are refused, while the service chosen at login can
    // still be read.
    EXPECT_EQ(connection_->get_SessionID(&text), E_UNEXPECTED);
    EXPECT_EQ(
        errorText(),
        "CLumetraConnection::get_SessionID(1) : Session not open. You must call Login() before "
        "attempting this operation.");
    ComPtr<ILumetraService> current;
    EXPECT_EQ(connection_->get_CurrentService(current.GetAddressOf()), S_OK);
    EXPECT_EQ(connection_->get_Currency(&text),
              E_UNEXPECTED); // the catalogue went with the session
    // The first Logout closed the session, so a second one is refused like any other call that
    // needs it.
    EXPECT_EQ(connection_->Logout(), E_UNEXPECTED);
}

TEST_F(SessionTest, LoginEdgeCases) {
    connection_->put_KeepAliveIntervalMinutes(0);
    ComPtr<ILumetraService> none;
    // No login has chosen a service yet, and this state answers E_POINTER although the caller's
    // pointer is valid.
    EXPECT_EQ(connection_->get_CurrentService(none.GetAddressOf()), E_POINTER);

    // No image server in the answer, and a catalogue that fails to arrive.
    service_.answer("SessionLogin.cpl",
                    Response::xml("<SessionLogin><Status>0</Status><Id>X</Id></SessionLogin>"));
    service_.answer("GetAllOptions.cpl", Response::text(500, "Internal Server Error"));
    // The login answer itself was good, so the session is open although Login reports the failed
    // catalogue. After an E_FAIL a caller must ask IsLoggedIn before trying again, since a second
    // Login would be refused.
    EXPECT_EQ(login(), E_FAIL);
    VARIANT_BOOL loggedIn = VARIANT_FALSE;
    connection_->get_IsLoggedIn(&loggedIn);
    EXPECT_EQ(loggedIn, VARIANT_TRUE);
    std::string server;
    EXPECT_EQ(connection_->get_ImageServer(&server), S_OK);
    EXPECT_EQ(server, "http://");
}

TEST_F(SessionTest, KeepAliveIntervalLimits) {
    // Both ends of the range, 0 and 256, are accepted and their outer neighbours refused. The 8
    // comes last because it is the value read back below.
    struct Case {
        LONG minutes;
        HRESULT expected;
    } cases[] = {{0, S_OK}, {256, S_OK}, {257, E_INVALIDARG}, {-1, E_INVALIDARG}, {8, S_OK}};
    for (const Case& c : cases)
        EXPECT_EQ(connection_->put_KeepAliveIntervalMinutes(c.minutes), c.expected) << c.minutes;
    LONG value = 0;
    connection_->get_KeepAliveIntervalMinutes(&value);
    EXPECT_EQ(value, 8);
}

TEST_F(SessionTest, APasswordIsNeverQuotedInAReport) {
    service_.answer("SessionLogin.cpl", Response::text(500, "Internal Server Error"));
    // The part before "&" is the same raw and escaped (s3cr%26t%20pass), so one search for "s3cr"
    // finds either form.
    EXPECT_EQ(login("anna", "s3cr&t pass"), E_FAIL);
    std::vector<std::string> places = service_.boxes();
    places.push_back(service_.logText());
    places.push_back(errorText());
    for (const std::string& text : places) {
        EXPECT_EQ(text.find("s3cr"), std::string::npos) << text;
        EXPECT_EQ(text.find("pw="), std::string::npos) << text;
    }
    // The address is reported without its query, which is where the password travels.
    EXPECT_EQ(errorText(), "CLumetraConnection::Login(2) : HTTP 500 :: Internal Server Error :: " +
                               service_.server().httpsUrl("/zorv/SessionLogin.cpl"));
}

// The worker's minute is shortened; callers still speak in minutes.
class KeepAliveTest : public SessionTest {
protected:
    // Interval 1 therefore means 150 ms here.
    static constexpr std::chrono::milliseconds kMinute{150};
    void SetUp() override {
        // Set before the connection exists, so no worker can start with the real minute.
        SetKeepAliveMinute(kMinute);
        SessionTest::SetUp();
    }
    // The setting outlives the fixture, so the real minute is put back for the tests that follow.
    void TearDown() override { SetKeepAliveMinute(std::chrono::minutes(1)); }

    std::vector<lab::RecordedRequest> refreshes() {
        return service_.requestsFor("/zorv/RefreshSession.cpl");
    }
};

TEST_F(KeepAliveTest, NoWorkerWithIntervalZero) {
    connection_->put_KeepAliveIntervalMinutes(0);
    ASSERT_EQ(login(), S_OK);
    // Three shortened minutes: a worker at interval 1 would have sent a refresh by then.
    std::this_thread::sleep_for(kMinute * 3);
    EXPECT_TRUE(refreshes().empty());
}

TEST_F(KeepAliveTest, RefreshesArriveOnceEveryInterval) {
    connection_->put_KeepAliveIntervalMinutes(1);
    // Read before the login, so the time measured cannot be shorter than the worker's two waits of
    // 150 ms. The check holds from below only; a slow machine does not break it.
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(login(), S_OK);
    std::size_t before = service_.server().requestCount();
    ASSERT_TRUE(service_.server().waitForRequests(before + 2, std::chrono::seconds(10)));
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, kMinute * 2);
    auto sent = refreshes();
    ASSERT_GE(sent.size(), 2u);
    std::smatch m;
    std::string query = sent[0].query();
    ASSERT_TRUE(std::regex_match(query, m, std::regex("sid=S3SS10N&force=1&no-cache=(.*)")))
        << query;
    EXPECT_TRUE(std::regex_match(m[1].str(), kToken));
    // The session and the force flag are the same in both, so the difference has to be the token.
    EXPECT_NE(sent[0].query(), sent[1].query());
    EXPECT_EQ(sent[0].header("User-Agent"),
              service_.requestsFor("/zorv/SessionLogin.cpl")[0].header("User-Agent"));
}

TEST_F(KeepAliveTest, AFailedRefreshLeavesNoTrace) {
    service_.answer("RefreshSession.cpl", Response::text(500, "Internal Server Error"));
    connection_->put_KeepAliveIntervalMinutes(1);
    ASSERT_EQ(login(), S_OK);
    // Cleared after the login, so that anything found at the end would come from the refreshes.
    ClearErrorInfo();
    std::size_t before = service_.server().requestCount();
    // Waiting for two refreshes also shows that the worker goes on after the first has failed.
    ASSERT_TRUE(service_.server().waitForRequests(before + 2, std::chrono::seconds(10)));
    EXPECT_TRUE(service_.boxes().empty());
    EXPECT_EQ(service_.logText(), "");
    EXPECT_EQ(lastStatus(), 0);
    ErrorInfo info;
    EXPECT_EQ(GetErrorInfo(&info), S_FALSE);
}

TEST_F(KeepAliveTest, LogoutStopsTheWorkerBeforeItsRequest) {
    connection_->put_KeepAliveIntervalMinutes(1);
    ASSERT_EQ(login(), S_OK);
    ASSERT_EQ(connection_->Logout(), S_OK);
    // Counted as soon as Logout returns; a refresh sent by a worker still running would raise it.
    std::size_t after = service_.server().requestCount();
    std::this_thread::sleep_for(kMinute * 3);
    EXPECT_EQ(service_.server().requestCount(), after);
    // The logout is the last request on record, so no refresh slipped in behind it with a closed
    // session.
    EXPECT_EQ(service_.server().requests().back().path(), "/zorv/SessionLogout.cpl");
}

TEST_F(KeepAliveTest, ReleasingALoggedInConnectionSendsNothing) {
    connection_->put_KeepAliveIntervalMinutes(1);
    ASSERT_EQ(login(), S_OK);
    // Drops the fixture's reference. The worker ends with the connection, but the server is not
    // told: a caller who wants the session closed there must call Logout first.
    connection_ = nullptr;
    std::size_t after = service_.server().requestCount();
    std::this_thread::sleep_for(kMinute * 3);
    EXPECT_EQ(service_.server().requestCount(), after);
    EXPECT_TRUE(service_.requestsFor("/zorv/SessionLogout.cpl").empty());
}

TEST_F(KeepAliveTest, ReleaseDuringASlowRefreshAbandonsIt) {
    Response slow = Response::xml("<RefreshSession><Status>0</Status></RefreshSession>");
    slow.delay = std::chrono::seconds(5);
    service_.answer("RefreshSession.cpl", slow);
    connection_->put_KeepAliveIntervalMinutes(1);
    ASSERT_EQ(login(), S_OK);
    std::size_t before = service_.server().requestCount();
    // Returns once the refresh has reached the server, so the worker is certain to be waiting for
    // its answer.
    ASSERT_TRUE(service_.server().waitForRequests(before + 1, std::chrono::seconds(10)));
    auto start = std::chrono::steady_clock::now();
    connection_ = nullptr; // the worker is inside its refresh now
    // The answer takes 5 seconds, so a release that waited for it would miss this bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

// A worker that does not end within the stop wait is left to end on its own;
// it reads only what it owns, so the released connection is no concern of it.
TEST_F(KeepAliveTest, AReleaseThatStopsWaitingLeavesTheWorkerSafe) {
    Response silent;
    silent.neverAnswer = true;
    service_.answer("RefreshSession.cpl", silent);
    // Replaces the fixture's 150 ms before the login starts a worker. The stop wait shrinks to 30
    // ms, far less than the unanswered refresh takes, so the release below gives up on the worker.
    SetKeepAliveMinute(std::chrono::milliseconds(10)); // the stop wait is three of these
    connection_->put_KeepAliveIntervalMinutes(1);
    ASSERT_EQ(login(), S_OK);
    std::size_t before = service_.server().requestCount();
    ASSERT_TRUE(service_.server().waitForRequests(before + 1, std::chrono::seconds(10)));
    connection_ = nullptr;
    // The abandoned refresh ends within about a second; give it the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(service_.requestsFor("/zorv/SessionLogout.cpl").empty());
}

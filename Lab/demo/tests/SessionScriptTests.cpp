/*
 * Follows a session from login through refresh to expiry or logout, including a restart of the lab
 * between two requests. Most checks use the service status in the answer: 10 for a session that
 * can't be used, 11 to 13 for refused logins, 1 for missing or malformed parameters. The lab's
 * store and its request record are also read directly, to confirm that a refusal opened no session
 * and that no password was kept.
 */
#include "LabFixture.h"

#include <thread>

namespace lumetra::lab::test {
namespace {

using namespace std::chrono_literals;
using SessionScriptTest = LabFixture;

std::string LoginQuery(const std::string& login, const std::string& password, int service,
                       const std::string& language, int oem = 0) {
    // The values are joined as they are, without escaping, so callers must pass text that needs
    // none in a URL.
    return "login=" + login + "&pw=" + password + "&seid=" + std::to_string(service) +
           "&swid=1&swversion=1.00.400&langid=" + language + "&oemid=" + std::to_string(oem) +
           "&no-cache=0c6f3b1e";
}

TEST_F(SessionScriptTest, LoginOpensASessionWithAnUnguessableId) {
    XmlAnswer answer = get("SessionLogin", LoginQuery("demo", "demo", 1, "FRA"), true);
    ASSERT_EQ(answer.status(), 0);
    std::string id = answer.text("/SessionLogin/Id").value_or("");
    EXPECT_EQ(id.size(), 64u);
    EXPECT_NE(id, login()) << "every login gets its own session";
    EXPECT_EQ(answer.text("/SessionLogin/ImageServer"),
              "127.0.0.1:" + std::to_string(lab().port()) + "/img/");
    EXPECT_TRUE(answer.text("/SessionLogin/CurrSwVersion"));
    EXPECT_EQ(answer.text("/SessionLogin/ForceUpdate"), "N");
    // Two sessions are open: the one made above and the one from login() in the comparison.
    EXPECT_EQ(lab().store().openSessions(), 2u);
}

TEST_F(SessionScriptTest, LoginRefusals) {
    struct Case {
        const char* what;
        std::string query;
        int status;
    } cases[] = {
        {"wrong password", LoginQuery("demo", "wrong", 1, "DEU"), 11},
        {"unknown account", LoginQuery("nobody", "demo", 1, "DEU"), 11},
        {"service not offered to the OEM", LoginQuery("demo", "demo", 1, "DEU", 7), 12},
        {"unknown service", LoginQuery("demo", "demo", 9, "DEU"), 12},
        {"language not offered", LoginQuery("demo", "demo", 1, "JPN"), 13},
        {"no password", "login=demo&seid=1&swid=1&langid=DEU&oemid=0", 1},
        {"service id not a number", "seid=x&" + LoginQuery("demo", "demo", 1, "DEU"), 1},
    };
    for (const Case& c : cases) {
        XmlAnswer answer = get("SessionLogin", c.query, true);
        EXPECT_EQ(answer.status(), c.status) << c.what;
        EXPECT_FALSE(answer.text("/SessionLogin/Id")) << c.what;
    }
    EXPECT_EQ(lab().store().openSessions(), 0u);
}

TEST_F(SessionScriptTest, PasswordsTravelOnlyOverHttps) {
    HttpResult result =
        client().get(scriptUrl("SessionLogin", LoginQuery("demo", "demo", 1, "DEU")));
    EXPECT_EQ(result.status, 403);
    EXPECT_EQ(lab().store().openSessions(), 0u);
    login();
    std::vector<LabRequest> logins = lab().requests("SessionLogin");
    // The refused attempt over plain http is recorded too, ahead of the successful one.
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_FALSE(logins[0].tls);
    EXPECT_EQ(logins[0].httpStatus, 403);
    EXPECT_TRUE(logins[1].tls);
    EXPECT_EQ(logins[1].param("login"), "demo");
    EXPECT_EQ(logins[1].param("pw"), "(hidden)") << "the record keeps no password";
}

TEST_F(SessionScriptTest, SessionsExpireUnlessRefreshed) {
    // Refreshes come far more often than the lifetime, so that a slow answer on a
    // loaded machine cannot let the busy session lapse; together they outlast it.
    startLab(2000ms);
    std::string idle = login();
    std::string busy = login();
    // Eight rounds of 300 ms make at least 2400 ms, longer than the 2000 ms lifetime, while each
    // gap stays far below it. The idle session gets no request in this time.
    for (int i = 0; i < 8; ++i) {
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(get("RefreshSession", "sid=" + busy + "&force=1&no-cache=x").status(), 0);
    }
    EXPECT_EQ(get("GetAllOptions", "sid=" + busy).status(), 0);
    EXPECT_EQ(get("GetAllOptions", "sid=" + idle).status(), 10);
    // A refresh comes too late for a session that has lapsed and doesn't revive it, even with
    // force.
    EXPECT_EQ(get("RefreshSession", "sid=" + idle + "&force=1").status(), 10);
}

TEST_F(SessionScriptTest, LogoutClosesTheSessionAndSaysSoTheSecondTime) {
    std::string sid = login();
    EXPECT_EQ(get("SessionLogout", "sid=" + sid).status(), 0);
    // The lab has to remember closed sessions to tell a repeated logout (100) from an id it never
    // gave out (10). For other scripts a closed session is simply unusable.
    EXPECT_EQ(get("SessionLogout", "sid=" + sid).status(), 100);
    EXPECT_EQ(get("GetAllOptions", "sid=" + sid).status(), 10);
    EXPECT_EQ(get("SessionLogout", "sid=" + std::string(64, '0')).status(), 10);
    EXPECT_EQ(get("SessionLogout", "sid=").status(), 1);
}

TEST_F(SessionScriptTest, SessionsSurviveARestartOfTheLab) {
    std::string sid = login();
    startLab();
    EXPECT_EQ(get("GetAllOptions", "sid=" + sid).status(), 0);
}

} // namespace
} // namespace lumetra::lab::test

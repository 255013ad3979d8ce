// Hostile or broken peers: the connection answers each with a clear status
// and never crashes or hangs.
#include <gtest/gtest.h>

#include <chrono>

#include "Connection.h"
#include "TestService.h"
#include "http/HttpRequest.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Platform.h"

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;

namespace {

struct PeerCase {
    const char* name;
    Response answer;
    HRESULT expected;
    bool reported; // error box and log line
};

std::string Nested(int depth) {
    std::string xml = "<GetCountries><Status>0</Status>";
    for (int i = 0; i < depth; ++i) xml += "<a>";
    for (int i = 0; i < depth; ++i) xml += "</a>";
    return xml + "</GetCountries>";
}

} // namespace

TEST(RobustnessTest, BrokenAnswersGiveAStatusAndAReport) {
    Response truncated = Response::xml("<GetCountries><Status>0</Status><Country>");
    truncated.headers.push_back({"Content-Length", "500"});
    truncated.dropAfterBytes = 110; // the head and a part of the body
    Response huge = Response::xml(std::string(1 << 20, ' '));
    huge.bodyRepeat = 200;
    Response invalidUtf8 = Response::xml("<GetCountries><Status>0</Status><Country><Code>\xC3\x28</Code></Country></GetCountries>");

    std::vector<PeerCase> cases = {
        {"truncated", truncated, NET_E_CONNECTION_ABORTED, false},
        {"200 MB", huge, NET_E_RESPONSE_TOO_LARGE, false},
        {"invalid UTF-8", invalidUtf8, E_FAIL, true},
        {"deeply nested", Response::xml(Nested(100000)), E_FAIL, true},
    };
    for (const PeerCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsvc::TestService service;
        service.answer("GetCountries.cpl", c.answer);
        auto connection = MakeObject<CLumetraConnection>();
        ClearErrorInfo();
        EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), c.expected);
        EXPECT_EQ(service.boxes().size(), c.reported ? 1u : 0u);
        ErrorInfo info;
        ASSERT_EQ(GetErrorInfo(&info), S_OK);
        EXPECT_FALSE(info.description.empty());
        EXPECT_EQ(info.source, "Lumetra.Net.Connection.1");
    }
}

TEST(RobustnessTest, APeerThatNeverAnswersIsAbandoned) {
    testsvc::TestService service;
    Response silent;
    silent.neverAnswer = true;
    service.answer("GetServer.cpl", silent);
    NetTimeouts saved = GetNetTimeouts();
    SetNetTimeouts({2, 2});
    auto connection = MakeObject<CLumetraConnection>();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), NET_E_TIMEOUT);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    SetNetTimeouts(saved);
}

TEST(RobustnessTest, NoServerAtTheAddress) {
    std::string root;
    {
        testsvc::TestService service;
        root = service.root();
    } // the port is closed now
    testsvc::TestService quiet; // captures boxes and the log
    auto connection = MakeObject<CLumetraConnection>();
    EXPECT_EQ(connection->Open(root, 5, VARIANT_FALSE, ""), NET_E_CANNOT_CONNECT);
    EXPECT_TRUE(quiet.boxes().empty());
    VARIANT_BOOL isOpen = VARIANT_TRUE;
    connection->get_IsOpen(&isOpen);
    EXPECT_EQ(isOpen, VARIANT_FALSE);
}

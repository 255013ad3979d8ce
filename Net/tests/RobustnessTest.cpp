// Hostile or broken peers: the connection answers each with a clear status
// and never crashes or hangs.
#include "Connection.h"
#include "TestService.h"
#include "http/HttpRequest.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Platform.h"

#include <chrono>
#include <gtest/gtest.h>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;

namespace {

// A row gives one answer for GetCountries and the result Open must return; every row runs against
// a fresh service, so the box count starts at zero.
struct PeerCase {
    const char* name;
    Response answer;
    HRESULT expected;
    bool reported; // error box and log line
};

// Opens depth elements and closes as many, so the text is well formed and depth is its one oddity.
// Nested(2) gives <a><a></a></a> after the Status element.
std::string Nested(int depth) {
    std::string xml = "<GetCountries><Status>0</Status>";
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml + "</GetCountries>";
}

} // namespace

TEST(RobustnessTest, BrokenAnswersGiveAStatusAndAReport) {
    // The head promises 500 bytes and the peer hangs up after 110, so the connection must report
    // the lost transfer, not the unclosed XML it has so far.
    Response truncated = Response::xml("<GetCountries><Status>0</Status><Country>");
    truncated.headers.push_back({"Content-Length", "500"});
    truncated.dropAfterBytes = 110; // the head and a part of the body
    Response huge = Response::xml(std::string(1 << 20, ' '));
    // 1 << 20 blanks are 1 MiB; sent 200 times they make 200 MiB, while the test itself holds a
    // single block.
    huge.bodyRepeat = 200;
    // 0xC3 opens a two-byte UTF-8 sequence and needs a byte from 0x80 to 0xBF next; 0x28 is a
    // plain "(".
    Response invalidUtf8 = Response::xml(
        "<GetCountries><Status>0</Status><Country><Code>\xC3\x28</Code></Country></GetCountries>");

    // Failures of the transfer keep their own code and raise no box. An answer that arrives whole
    // but cannot be parsed becomes E_FAIL with one box.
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
        // Cleared first, so that whatever is read below was set by this Open.
        ClearErrorInfo();
        EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), c.expected);
        EXPECT_EQ(service.boxes().size(), c.reported ? 1u : 0u);
        ErrorInfo info;
        ASSERT_EQ(GetErrorInfo(&info), S_OK);
        // Holds for the rows without a box too: a caller can still learn the cause from the error
        // info.
        EXPECT_FALSE(info.description.empty());
        EXPECT_EQ(info.source, "Lumetra.Net.Connection.1");
    }
}

TEST(RobustnessTest, APeerThatNeverAnswersIsAbandoned) {
    testsvc::TestService service;
    Response silent;
    silent.neverAnswer = true;
    service.answer("GetServer.cpl", silent);
    // In force before the connection is made, and undone by its destructor even if an assertion
    // leaves the test early.
    testsvc::ScopedNetTimeouts timeouts({2, 2});
    auto connection = MakeObject<CLumetraConnection>();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), NET_E_TIMEOUT);
    // A loose bound that catches a hang; it does not measure the time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST(RobustnessTest, APeerThatDripsItsAnswerIsAbandoned) {
    // Sixty bytes, one each half second: half a minute if nothing stops it.
    Response drip = Response::xml(std::string(60, ' '));
    drip.dripInterval = std::chrono::milliseconds(500);
    struct Case {
        const char* name;
        // The second and fourth values take turns at being tight (60 and 1, then 2 and 600), so a
        // row leaves just the named limit to end the wait in time.
        NetTimeouts timeouts;
    } cases[] = {
        {"by the deadline of a script request", {5, 60, 1024, 1}},
        {"by the rate floor", {5, 2, 1024, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsvc::TestService service;
        service.answer("GetServer.cpl", drip);
        testsvc::ScopedNetTimeouts timeouts(c.timeouts);
        auto connection = MakeObject<CLumetraConnection>();
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), NET_E_TIMEOUT);
        // Half of the 30 seconds the full answer takes, so reading it to its end cannot pass.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    }
}

TEST(RobustnessTest, NoServerAtTheAddress) {
    std::string root;
    {
        testsvc::TestService service;
        root = service.root();
    }                           // the port is closed now
    // The first service took its box handler with it when it ended, so a second one must stand
    // before Open or a box would go unseen.
    testsvc::TestService quiet; // captures boxes and the log
    auto connection = MakeObject<CLumetraConnection>();
    EXPECT_EQ(connection->Open(root, 5, VARIANT_FALSE, ""), NET_E_CANNOT_CONNECT);
    EXPECT_TRUE(quiet.boxes().empty());
    // Starts as true, so a getter that writes nothing fails the test.
    VARIANT_BOOL isOpen = VARIANT_TRUE;
    connection->get_IsOpen(&isOpen);
    EXPECT_EQ(isOpen, VARIANT_FALSE);
}

namespace {

// Ten levels of ten references each: a few hundred bytes that stand for
// a thousand million "lol"s once expanded.
std::string BillionLaughs(const std::string& root, const std::string& use) {
    std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + root + " [\n<!ENTITY lol0 \"lol\">\n";
    // A level names the one below it ten times: lol1 stands for 10 copies of lol0, lol2 for 100
    // and lol9 for 10^9, at three bytes a copy about 3 GB.
    for (int level = 1; level <= 9; ++level) {
        xml += "<!ENTITY lol" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            xml += "&lol" + std::to_string(level - 1) + ";";
        xml += "\">\n";
    }
    return xml + "]>\n" + use;
}

} // namespace

TEST(RobustnessTest, AnswersWithADocumentTypeAreRefused) {
    const std::string countries = "<GetCountries><Status>0</Status><Country><Code>CHE</Code>"
                                  "<Name>&lol9;</Name></Country></GetCountries>";
    // The last row declares no entity and names no outside file, which shows that the DOCTYPE
    // itself is refused, whatever it holds.
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"internal entities", BillionLaughs("GetCountries", countries)},
        {"an external DTD", "<!DOCTYPE GetCountries SYSTEM \"file:///etc/passwd\">"
                            "<GetCountries><Status>0</Status></GetCountries>"},
        {"an empty internal subset",
         "<!DOCTYPE GetCountries []><GetCountries><Status>0</Status></GetCountries>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument parsed = XmlDocument::Parse(c.body, "http://127.0.0.1/zorv/GetCountries.cpl");
        EXPECT_NE(parsed.parseError().errorCode, 0);
        // The wording is checked because a bare error code could also come from another fault,
        // such as an entity the parser does not know.
        EXPECT_NE(parsed.parseError().reason.find("document type"), std::string::npos)
            << parsed.parseError().reason;
    }

    // The first document again, now through the whole connection: the parser's reason has to
    // survive as far as the error box.
    testsvc::TestService service;
    service.answer("GetCountries.cpl", Response::xml(cases[0].body));
    auto connection = MakeObject<CLumetraConnection>();
    EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), E_FAIL);
    ASSERT_EQ(service.boxes().size(), 1u);
    EXPECT_NE(service.boxes()[0].find("XML Parsing Error"), std::string::npos)
        << service.boxes()[0];
    EXPECT_NE(service.boxes()[0].find("document type"), std::string::npos) << service.boxes()[0];
}

TEST(RobustnessTest, ControlCharactersFromThePeerReachNoReport) {
    // The literal below is split after \x9b because a hex escape takes all hex digits that follow
    // and would swallow the 2 of "2J".
    testsvc::TestService service;
    // Retitles the terminal, turns it red, and hides a C1 control sequence introducer.
    service.answer("GetServer.cpl", Response::text(503, "Busy\x1b]0;owned\x07 \x1b[31mnow\xc2\x9b"
                                                        "2J\x7f!"));
    auto connection = MakeObject<CLumetraConnection>();
    ClearErrorInfo();
    EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), E_FAIL);
    ErrorInfo info;
    ASSERT_EQ(GetErrorInfo(&info), S_OK);
    ASSERT_EQ(service.boxes().size(), 1u);
    // The same text reaches a caller by three ways, the error info, the box and the log, and all
    // three have to be filtered.
    for (const std::string& text : {info.description, service.boxes()[0], service.logText()}) {
        SCOPED_TRACE(text);
        // Proves that the peer's text did arrive; without it an empty string would pass the
        // searches below.
        EXPECT_NE(text.find("HTTP 503 :: Busy"), std::string::npos);
        EXPECT_EQ(text.find('\x1b'), std::string::npos);
        EXPECT_EQ(text.find('\x07'), std::string::npos);
        EXPECT_EQ(text.find('\x7f'), std::string::npos);
        EXPECT_EQ(text.find("\xc2\x9b"), std::string::npos);
    }
}

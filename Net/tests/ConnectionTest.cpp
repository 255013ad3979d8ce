// The connection against a loopback service: what goes on the wire, how
// failures are reported, and the reference data it hands out.
#include "Connection.h"

#include "TestService.h"
#include "http/HttpRequest.h"
#include "lumetra/ErrorInfo.h"
#include "lumetra/Platform.h"

#include <gtest/gtest.h>
#include <regex>

using namespace lumetra;
using namespace lumetra::net;
using lumetra::lab::Response;

namespace {

// Runs a real connection object against a loopback service that records requests and serves
// scripted answers. A test replaces the answer of a script by name, calls Open, and then reads
// what happened from several sides: the recorded requests, the returned code, LastZORVStatus, the
// error information, the message boxes and the log. Open asks GetServer for the bases first and
// then fetches countries and services from the base it was given, so an answer changed for one
// script shows how far the sequence got. Error information is not tied to a connection, which is
// why it is cleared before each test.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearErrorInfo();
        connection_ = MakeObject<CLumetraConnection>();
    }

    // The defaults describe the ordinary case, so a test spells out only what it varies. OEM id 5
    // reappears in the query as oemid=5.
    HRESULT open(LONG oemId = 5, bool testServer = false, const std::string& suffix = "Orbisend") {
        return connection_->Open(service_.root(), oemId, ToVariantBool(testServer), suffix);
    }

    // The plain http base that the service's standard discovery answer leads to, expected back
    // from get_CommerceServer.
    std::string base() const { return service_.server().httpUrl("/zorv/"); }

    // Starts at -1, so a getter that succeeds without writing is not mistaken for status 0.
    LONG lastStatus() {
        LONG s = -1;
        EXPECT_EQ(connection_->get_LastZORVStatus(&s), S_OK);
        return s;
    }

    static std::string errorDescription() {
        ErrorInfo info;
        return GetErrorInfo(&info) == S_OK ? info.description : "<none>";
    }

    // Returns -1 when the collection cannot be had, which keeps that failure apart from a
    // downloaded list with 0 entries.
    LONG countryCount() {
        ComPtr<ILumetraCountriesCollection> countries;
        if (Failed(connection_->get_Countries(countries.GetAddressOf())))
            return -1;
        LONG n = -1;
        countries->get_Count(&n);
        return n;
    }

    // Members are destroyed in reverse order, so the connection goes first and the service is
    // still running while it shuts down. Keep the service declared above it.
    testsvc::TestService service_;
    ComPtr<CLumetraConnection> connection_;
};

// Keeps the order of arrival and any duplicates, so comparing the result also checks the sequence
// of headers on the wire.
std::vector<std::string> HeaderNames(const lumetra::lab::RecordedRequest& r) {
    std::vector<std::string> names;
    for (const auto& h : r.headers)
        names.push_back(h.name);
    return names;
}

} // namespace

TEST_F(ConnectionTest, OpenDiscoversTheBasesAndDownloadsTheReferenceData) {
    ASSERT_EQ(open(5), S_OK);
    auto requests = service_.server().requests();
    // An exact count also rules out repeated or additional requests. The indexes below rely on it.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].target, "/root/GetServer.cpl?version=20");
    // Only the first request uses the root handed to Open. The /zorv/ of the next two comes out of
    // its answer.
    EXPECT_EQ(requests[1].target, "/zorv/GetCountries.cpl");
    EXPECT_EQ(requests[2].target, "/zorv/GetServices.cpl?oemid=5");
    for (const auto& r : requests) {
        EXPECT_EQ(r.method, "GET");
        EXPECT_EQ(r.version, "HTTP/1.1");
        EXPECT_EQ(HeaderNames(r), (std::vector<std::string>{"Host", "Accept", "User-Agent",
                                                            "Pragma", "Cache-Control"}));
        EXPECT_EQ(r.header("Pragma"), "no-cache");
        EXPECT_EQ(r.header("Cache-Control"), "no-cache");
    }

    std::string commerce;
    EXPECT_EQ(connection_->get_CommerceServer(&commerce), S_OK);
    EXPECT_EQ(commerce, base());
    VARIANT_BOOL isOpen = VARIANT_FALSE;
    EXPECT_EQ(connection_->get_IsOpen(&isOpen), S_OK);
    EXPECT_EQ(isOpen, VARIANT_TRUE);
    EXPECT_EQ(lastStatus(), 0);
    EXPECT_EQ(countryCount(), 3);
    EXPECT_TRUE(service_.boxes().empty());
}

TEST_F(ConnectionTest, UserAgentCarriesTheKernelTheScreenAndTheTrimmedSuffix) {
    SetPrimaryScreenSize(1920, 1080);
    ASSERT_EQ(open(5, false, "  Orbisend 1.0 \t"), S_OK);
    // The screen size is set through a free function and would carry over into later tests.
    // Resetting it here also means that the second Open below sees another size than the first.
    SetPrimaryScreenSize(0, 0);
    std::string agent = *service_.server().requests()[0].header("User-Agent");
    // The kernel text depends on the machine, so only its shape is checked: a third number of at
    // least four digits and an optional bracketed remainder.
    std::regex layout(
        R"(Lumetra\.Net/1\.00\.400 Unicode \(WinINET; ; ; \S+ \d+\.\d+\.\d{4,}( \(.+\))?; 1920x1080; Orbisend 1\.0\))");
    EXPECT_TRUE(std::regex_match(agent, layout)) << agent;
    // Composed once per connection: a later Open with another suffix keeps it.
    ASSERT_EQ(open(5, false, "Other"), S_OK);
    // The whole header is compared, so neither the new suffix nor the reset screen size may show
    // up in it.
    EXPECT_EQ(service_.server().requests().back().header("User-Agent"), agent);
}

TEST_F(ConnectionTest, RootServerIsTrimmedAndTheTestServerAnswersAsGetServer) {
    ASSERT_EQ(connection_->Open("  " + service_.root() + " \n", 1, VARIANT_TRUE, ""), S_OK);
    auto requests = service_.server().requests();
    // The flag changes the script that is asked, and the answer then leads to the /test/ base.
    EXPECT_EQ(requests[0].target, "/root/GetTestServer.cpl?version=20");
    EXPECT_EQ(requests[1].target, "/test/GetCountries.cpl");

    // The test script answers with the root element GetServer too, and the message below quotes
    // that name, not GetTestServer.
    service_.answer("GetTestServer.cpl",
                    Response::xml("<GetServer><Status>3</Status></GetServer>"));
    EXPECT_EQ(connection_->Open(service_.root(), 1, VARIANT_TRUE, ""), E_FAIL);
    EXPECT_EQ(lastStatus(), 3);
    EXPECT_EQ(errorDescription(), "CLumetraConnection::Open(4) : ZORV 3 (GetServer)");
}

TEST_F(ConnectionTest, HttpPathWithoutFinalSlashLosesItsLastSegment) {
    // The path is resolved like any relative URL: without a slash at the end, api is taken for a
    // file name and GetCountries.cpl replaces it.
    service_.answer("GetServer.cpl", Response::xml(testsvc::GetServerXml(
                                         service_.server().hostPort(), "/zorv/api")));
    ASSERT_EQ(open(), S_OK);
    EXPECT_EQ(service_.server().requests()[1].target, "/zorv/GetCountries.cpl");
}

// The secure base never turns plain, whatever path the service names; a path
// that only moves the scripts to another server keeps each base's scheme.
TEST_F(ConnectionTest, AnAnswerThatWouldMakeTheSecureBasePlainIsRefused) {
    const std::string host = service_.server().hostPort();
    // URL schemes ignore case, so the upper-case spelling has to be refused just like the
    // lower-case one.
    for (const std::string& path : {"http://" + host + "/zorv/", "HTTP://" + host + "/zorv/"}) {
        SCOPED_TRACE(path);
        testsvc::TestService service;
        service.answer("GetServer.cpl", Response::xml(testsvc::GetServerXml(host, path)));
        auto connection = MakeObject<CLumetraConnection>();
        EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), E_FAIL);
        // Starts as true so that the expected false must have been written by the getter.
        VARIANT_BOOL isOpen = VARIANT_TRUE;
        connection->get_IsOpen(&isOpen);
        EXPECT_EQ(isOpen, VARIANT_FALSE);
        EXPECT_EQ(service.server().requestCount(), 1u) << "nothing after the refused answer";
        EXPECT_NE(errorDescription().find("plain http address for its secure requests"),
                  std::string::npos)
            << errorDescription();
    }

    // An address starting with two slashes names a host but no scheme, so the plain base stays
    // http and the secure one https. Nothing is downgraded and Open goes through.
    service_.answer("GetServer.cpl",
                    Response::xml(testsvc::GetServerXml(host, "//" + host + "/zorv/")));
    ASSERT_EQ(open(), S_OK);
    EXPECT_EQ(service_.server().requests()[1].target, "/zorv/GetCountries.cpl");
}

TEST_F(ConnectionTest, DiscoveryOverHttpsOnTheSamePort) {
    ASSERT_EQ(connection_->Open(service_.httpsRoot(), 5, VARIANT_FALSE, ""), S_OK);
    auto requests = service_.server().requests();
    // One port serves both protocols, so the tls flag of the recorded request is the only thing
    // that tells them apart.
    EXPECT_TRUE(requests[0].tls);
    EXPECT_FALSE(requests[1].tls); // the scripts live under the http base

    // Verification is never switched off: without the lab's CA the peer is refused.
    SetExtraCaFile("");
    // A new connection has to make its own handshake, now without the certificate that vouches for
    // the lab server.
    auto fresh = MakeObject<CLumetraConnection>();
    EXPECT_EQ(fresh->Open(service_.httpsRoot(), 5, VARIANT_FALSE, ""), NET_E_SECURE_FAILURE);
    // The CA file is set through a free function, not on a connection, so it is put back for
    // whatever runs next.
    SetExtraCaFile(service_.server().caFile());
    // A failed handshake raises no box, but the error information still names the script that was
    // asked.
    EXPECT_TRUE(service_.boxes().empty());
    EXPECT_NE(errorDescription().find("/root/GetServer.cpl"), std::string::npos);
}

// Every failure of the cycle, answered to GetCountries inside Open.
TEST_F(ConnectionTest, FailuresAreReportedTheOneWay) {
    struct Case {
        const char* name;
        Response answer;
        LONG status; // LastZORVStatus afterwards
        std::string
            message; // after "CLumetraConnection::<op>(<site>) : "; empty: error information only
        std::string errorInfo;
    };
    const std::string url = "{url}";
    Response noContent = Response::text(204, "No Content");
    Response moved = Response::text(301, "Moved Permanently");
    moved.headers.push_back({"Location", "http://elsewhere.invalid/"});
    Response serverError = Response::text(500, "");
    std::vector<Case> cases = {
        {"204", noContent, 0, "GetCountries(2) : HTTP 204 :: No Content :: " + url, ""},
        {"301", moved, 0, "GetCountries(2) : HTTP 301 :: Moved Permanently :: " + url, ""},
        {"500 without reason", serverError, 0, "GetCountries(2) : HTTP 500", ""},
        {"not xml", Response::xml("this is not xml"), 0,
         "CheckForParsingError(3) : XML Parsing Error 0x00000004 at Line 1 Position 1: Start tag "
         "expected, '<' not found " +
             url,
         ""},
        {"no status", Response::xml("<GetCountries><Country/></GetCountries>"), 0, "",
         "Unexpected data format. The node \"/GetCountries/Status\" was not found in XML "
         "document."},
        {"status 3", Response::xml("<GetCountries><Status>3</Status></GetCountries>"), 3,
         "GetCountries(4) : ZORV 3 (GetCountries)", ""},
        {"status 7abc", Response::xml("<GetCountries><Status>7abc</Status></GetCountries>"), 0, "",
         "The service sent an answer that cannot be read: the node \"/GetCountries/Status\" "
         "does not hold a value of the kind the service gives there."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsvc::TestService service;
        auto connection = MakeObject<CLumetraConnection>();
        service.answer("GetCountries.cpl", c.answer);
        std::string caseUrl = service.server().httpUrl("/zorv/GetCountries.cpl");
        ClearErrorInfo();
        EXPECT_EQ(connection->Open(service.root(), 5, VARIANT_FALSE, ""), E_FAIL);
        LONG status = -1;
        connection->get_LastZORVStatus(&status);
        EXPECT_EQ(status, c.status);
        ErrorInfo info;
        ASSERT_EQ(GetErrorInfo(&info), S_OK);
        if (c.message.empty()) {
            EXPECT_EQ(info.description, c.errorInfo);
            EXPECT_TRUE(service.boxes().empty());
            EXPECT_EQ(service.logText(), "");
        } else {
            std::string message = c.message;
            if (auto at = message.find(url); at != std::string::npos)
                message.replace(at, url.size(), caseUrl);
            std::string text = "CLumetraConnection::" + message;
            EXPECT_EQ(info.description, text);
            EXPECT_EQ(info.source, "Lumetra.Net.Connection.1");
            EXPECT_EQ(service.boxes(), std::vector<std::string>{text});
            std::regex line(
                R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4} : )" +
                std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") + "\r\n");
            EXPECT_TRUE(std::regex_match(service.logText(), line)) << service.logText();
        }
        // Open got as far as the bases: the connection counts as open.
        VARIANT_BOOL isOpen = VARIANT_FALSE;
        connection->get_IsOpen(&isOpen);
        EXPECT_EQ(isOpen, VARIANT_TRUE);
    }
}

TEST_F(ConnectionTest, AStatusOfLettersIsNoSuccess) {
    service_.answer(
        "GetCountries.cpl",
        Response::xml(
            "<GetCountries><Status>abc</Status><Country><Code>X</Code></Country></GetCountries>"));
    EXPECT_EQ(open(), E_FAIL);
    EXPECT_EQ(countryCount(), -1) << "no countries were kept";
}

TEST_F(ConnectionTest, AFailedRequestLeavesTheCachedDocumentsAlone) {
    ASSERT_EQ(open(5), S_OK);
    // A valid but empty list for the countries and a failure for the services: the second Open
    // therefore replaces one document and stops at the other.
    service_.answer("GetCountries.cpl",
                    Response::xml("<GetCountries><Status>0</Status></GetCountries>"));
    service_.answer("GetServices.cpl", Response::text(500, "Internal Server Error"));
    EXPECT_EQ(open(9), E_FAIL);
    // Countries arrived anew (now empty); services stayed as they were.
    EXPECT_EQ(countryCount(), 0);
    ComPtr<ILumetraServicesCollection> services;
    ASSERT_EQ(connection_->get_Services(services.GetAddressOf()), S_OK);
    LONG n = 0;
    services->get_Count(&n);
    // Both entries date from the first Open. The failed download neither empties nor removes them.
    EXPECT_EQ(n, 2);
}

TEST_F(ConnectionTest, GettersBeforeTheirStateReportTheirMessage) {
    ComPtr<ILumetraCountriesCollection> countries;
    EXPECT_EQ(connection_->get_Countries(countries.GetAddressOf()), E_UNEXPECTED);
    EXPECT_EQ(errorDescription(), "CLumetraConnection::get_Countries(1) : The connection is not "
                                  "open. You must call Open() before "
                                  "attempting this operation.");
    std::string text;
    EXPECT_EQ(connection_->get_CommerceServer(&text), E_UNEXPECTED);

    // Opening moves the precondition on: the getters below now ask for Login instead of Open.
    ASSERT_EQ(open(), S_OK);
    ILumetraProductsCollection* products = nullptr;
    EXPECT_EQ(connection_->get_Products(&products), E_UNEXPECTED);
    EXPECT_EQ(products, nullptr);
    EXPECT_EQ(errorDescription(), "CLumetraConnection::get_Products(1) : Session not open. You "
                                  "must call Login() before attempting "
                                  "this operation.");
    EXPECT_EQ(connection_->get_Currency(&text), E_UNEXPECTED);
    EXPECT_EQ(connection_->get_WebUploadTheme(&text), E_UNEXPECTED);
    // A null output pointer is an argument error whatever the state, unlike the E_UNEXPECTED of a
    // call made too early.
    EXPECT_EQ(connection_->get_Countries(nullptr), E_INVALIDARG);
    EXPECT_EQ(connection_->get_LastZORVStatus(nullptr), E_INVALIDARG);
}

TEST_F(ConnectionTest, CountriesAreFoundByExactCodeAndNamedPerLanguage) {
    ASSERT_EQ(open(), S_OK);
    ComPtr<ILumetraCountry> country;
    // Blanks around the code are trimmed, but case is not changed, so ch is an unknown code.
    // Blanks alone count as a missing argument, E_INVALIDARG, not as an unknown country, E_FAIL.
    EXPECT_EQ(connection_->FindCountry(" CH ", country.GetAddressOf()), S_OK);
    EXPECT_EQ(connection_->FindCountry("ch", country.GetAddressOf()), E_FAIL);
    EXPECT_EQ(errorDescription(), "CLumetraConnection::FindCountry(2) : Invalid country code.");
    EXPECT_EQ(connection_->FindCountry("  ", country.GetAddressOf()), E_INVALIDARG);
    EXPECT_EQ(connection_->FindCountry("CH", nullptr), E_INVALIDARG);

    // The rows walk down the lookup: upper-cased language, language as given, default translation,
    // plain name. An unknown language is therefore no error, and ITA for DE still yields Germany.
    struct Case {
        const char* code;
        const char* language;
        const char* name;
    } cases[] = {
        {"CH", "deu", "Schweiz"},  // upper-cased first
        {"CH", "fra", "Suisse"},   // then as given
        {"CH", "ITA", "Suisse"},   // the default translation
        {"CH", "", "Switzerland"}, // no language: the plain name
        {"DE", "ITA", "Germany"},  // neither a match nor a default
        {"FR", "DEU", "France"},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(connection_->ResolveCountryName(c.code, c.language, &name), S_OK)
            << c.code << c.language;
        EXPECT_EQ(name, c.name);
    }
    std::string name;
    // Only the country code can make the call fail: empty is a bad argument, unknown is a failed
    // search.
    EXPECT_EQ(connection_->ResolveCountryName("", "DEU", &name), E_INVALIDARG);
    EXPECT_EQ(connection_->ResolveCountryName("XX", "DEU", &name), E_FAIL);
}

// The pieces of the request channel that need no peer: query encoding,
// address composition, tokens, the User-Agent text and the node readers.
#include "channel/NodeReaders.h"
#include "channel/Url.h"
#include "channel/UserAgent.h"
#include "lumetra/ErrorInfo.h"

#include <gtest/gtest.h>
#include <optional>
#include <regex>

using namespace lumetra;
using namespace lumetra::net;

// Checks, with no peer running, how a request is put together and how its answer is read. The
// first tests follow an outgoing address: values are percent-encoded, a script name is resolved
// against a base, and the query is appended, then cut or refused by its length. The later ones
// parse small XML texts and read nodes from them, checking both the returned code and what is left
// in the output variable. A failed read can also leave error information that outlives the call,
// so a test that looks for its absence clears it first.
TEST(EncodeQueryValueTest, KeepsTheSafeMarksAndEscapesEverythingElse) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"anna b", "anna%20b"},
        {"X&Y", "X%26Y"},
        {"a/b", "a%2Fb"},
        {"a+b=c", "a+b=c"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"!$'()*,-.:;?@_~", "!$'()*,-.:;?@_~"},
        {"\"%<>[]\\^`{|}", "%22%25%3C%3E%5B%5D%5C%5E%60%7B%7C%7D"},
        {"\x01\x7F", "%01%7F"},
        {"pass#word", "pass%23word"}, // a fragment mark would cut the query short
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeQueryValue(c.in), c.out) << c.in;
}

TEST(ResolveUrlTest, ResolvesScriptsAgainstBases) {
    struct Case {
        const char* base;
        const char* reference;
        const char* expected;
    } cases[] = {
        {"http://h:81/root/", "GetServer.cpl", "http://h:81/root/GetServer.cpl"},
        {"http://h/zorv/", "GetCountries.cpl", "http://h/zorv/GetCountries.cpl"},
        {"http://h/zorv/api", "GetCountries.cpl", "http://h/zorv/GetCountries.cpl"},
        {"http://h", "/zorv/", "http://h/zorv/"},
        {"http://h", "zorv/", "http://h/zorv/"},
        {"http://h/a/b/", "../c.cpl", "http://h/a/c.cpl"},
        {"http://h/a/", "/x.cpl", "http://h/x.cpl"},
        {"http://h/my folder/", "Get Server.cpl", "http://h/my%20folder/Get%20Server.cpl"},
        {"http://h/", "x{y}.cpl", "http://h/x%7By%7D.cpl"},
        {"http://h/a/", "https://other/b", "https://other/b"},
    };
    for (const Case& c : cases) {
        std::string url;
        EXPECT_EQ(ResolveUrl(c.base, c.reference, &url), S_OK) << c.base << " + " << c.reference;
        EXPECT_EQ(url, c.expected);
    }
    std::string url;
    EXPECT_EQ(ResolveUrl("no base", "x.cpl", &url), E_INVALIDARG);
    // Nine characters of base and 2100 letters make 2109, too long for an address. The result is
    // an error, not a shortened URL.
    EXPECT_EQ(ResolveUrl("http://h/", std::string(2100, 'a'), &url), E_INVALIDARG);
}

TEST(ResolveUrlTest, QueriesAreAppendedAsTheyStandAndCut) {
    std::string url;
    ASSERT_EQ(
        ComposeScriptUrl("http://h/z/", "GetServices.cpl", "?oemid=5", kShortQueryLength, &url),
        S_OK);
    EXPECT_EQ(url, "http://h/z/GetServices.cpl?oemid=5");

    // Five characters and 200 letters make 205. Only the first 127 survive, question mark
    // included, so 122 of the letters arrive.
    std::string longQuery = "?sid=" + std::string(200, 's');
    ASSERT_EQ(ComposeScriptUrl("http://h/z/", "X.cpl", longQuery, kShortQueryLength, &url), S_OK);
    EXPECT_EQ(url, "http://h/z/X.cpl" + longQuery.substr(0, 127));

    // A whole address over the limit is refused, never cut.
    std::string fitting = "?q=" + std::string(kMaxUrlLength - 19, 'q');
    // Base and script take 16 characters and ?q= takes 3, hence the 19: this address ends exactly
    // at the limit, and one more q goes over it.
    ASSERT_EQ(ComposeScriptUrl("http://h/z/", "X.cpl", fitting, kMaxUrlLength, &url), S_OK);
    EXPECT_EQ(url.size(), kMaxUrlLength);
    EXPECT_EQ(ComposeScriptUrl("http://h/z/", "X.cpl", fitting + "q", kMaxUrlLength, &url),
              kUrlTooLong);
    // Refusal empties the output, so the address from the previous call cannot be used by mistake.
    EXPECT_EQ(url, "");
}

// Two tokens made in a row must differ, or a cache could answer the second request with the first
// reply. The match covers the whole string, which fixes the length at 36: 32 hex digits and four
// hyphens.
TEST(NoCacheTokenTest, IsAFreshLowerCaseIdentifier) {
    std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
    std::string first = MakeNoCacheToken();
    std::string second = MakeNoCacheToken();
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_TRUE(std::regex_match(second, form)) << second;
    EXPECT_NE(first, second);
}

// The minor version is padded to two digits and the third number of the release to four:
// 6.1.0-18-amd64 becomes 6.1.0000, and what follows the hyphen goes into brackets.
TEST(UserAgentTest, LayoutOfTheFields) {
    UserAgentFacts facts;
    facts.product = "Lumetra.Net";
    facts.versionMajor = 1;
    facts.versionMinor = 0;
    facts.versionBuild = 400;
    facts.systemName = "Linux";
    facts.systemRelease = "6.1.0-18-amd64";
    facts.screenWidth = 1920;
    facts.screenHeight = 1080;
    facts.suffix = "Orbisend 2.1";
    EXPECT_EQ(ComposeUserAgent(facts), "Lumetra.Net/1.00.400 Unicode (WinINET; ; ; Linux 6.1.0000 "
                                       "(18-amd64); 1920x1080; Orbisend 2.1)");

    // Without a hyphen there is no bracketed part, and 12 becomes 0012. An empty suffix still
    // keeps its separator.
    facts.systemRelease = "5.10.12";
    facts.screenWidth = facts.screenHeight = 0;
    facts.suffix = "";
    facts.serverStack = true;
    EXPECT_EQ(ComposeUserAgent(facts),
              "Lumetra.Net/1.00.400 Unicode (WinHTTP; ; ; Linux 5.10.0012; 0x0; )");

    // A line break in the caller's suffix never reaches the wire as one.
    facts.suffix = "a\r\nX-Injected: 1";
    EXPECT_EQ(ComposeUserAgent(facts).find_first_of("\r\n"), std::string::npos);

    facts.suffix = std::string(2000, 'x');
    EXPECT_EQ(ComposeUserAgent(facts).size(), 1023u);
}

TEST(NodeReaderTest, NumbersAreReadAsTheWholeFieldOrNotAtAll) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> wide; // none: unreadable
        std::optional<LONG> narrow;
        std::optional<LONG> count;
    } cases[] = {
        {"7", 7, 7, 7},
        {" \n\t-12\r\n", -12, -12, std::nullopt},
        {"0", 0, 0, 0},
        {"007", 7, 7, 7},
        {"3000000000", 3000000000LL, std::nullopt, std::nullopt},
        {"2147483647", 2147483647, 2147483647, 2147483647},
        {"-2147483649", -2147483649LL, std::nullopt, std::nullopt},
        {"99999999999999999999", std::nullopt, std::nullopt, std::nullopt},
        {"7abc", std::nullopt, std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt, std::nullopt},
        {"+5", std::nullopt, std::nullopt, std::nullopt},
        {"1e3", std::nullopt, std::nullopt, std::nullopt},
        {"1.0", std::nullopt, std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        XmlDocument doc = XmlDocument::Parse(std::string("<R><N>") + c.text + "</N></R>");
        XmlNode root = doc.asNode();
        std::int64_t wide = -1;
        LONG narrow = -1, count = -1;
        ClearErrorInfo();
        EXPECT_EQ(ReadNodeInt64(root, "/R/N", true, &wide), c.wide ? S_OK : E_FAIL);
        EXPECT_EQ(wide, c.wide.value_or(0));
        EXPECT_EQ(ReadNodeLong(root, "/R/N", true, &narrow), c.narrow ? S_OK : E_FAIL);
        EXPECT_EQ(narrow, c.narrow.value_or(0));
        EXPECT_EQ(ReadNodeCount(root, "/R/N", false, &count), c.count ? S_OK : E_FAIL);
        EXPECT_EQ(count, c.count.value_or(0));
        ErrorInfo info;
        if (!c.count) {
            ASSERT_EQ(GetErrorInfo(&info), S_OK);
            EXPECT_EQ(info.description, "The service sent an answer that cannot be read: the "
                                        "node \"/R/N\" does not hold a value of the kind the "
                                        "service gives there.");
        }
    }
}

TEST(NodeReaderTest, DecimalsAmountsAndIdentifiers) {
    XmlDocument doc = XmlDocument::Parse(
        "<R><D>2.5</D><E>1e999</E><Inf>inf</Inf><Nan>nan</Nan><Exp>-2e3</Exp><Price>1250</Price>"
        "<Neg>-335</Neg><Huge>99999999999999999999</Huge><Mixed>12x</Mixed>"
        "<Id>ORD-77</Id><Empty></Empty><Amp>1&amp;did=9</Amp><Long>" +
        std::string(65, '7') + "</Long><Nest>a<b>b</b>c</Nest></R>");
    XmlNode root = doc.asNode();
    double d = -1;
    EXPECT_EQ(ReadNodeDouble(root, "/R/D", true, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, 2.5);
    EXPECT_EQ(ReadNodeDouble(root, "/R/Exp", true, &d), S_OK);
    EXPECT_DOUBLE_EQ(d, -2000);
    for (const char* path : {"/R/E", "/R/Inf", "/R/Nan", "/R/Mixed", "/R/Empty"}) {
        EXPECT_EQ(ReadNodeDouble(root, path, true, &d), E_FAIL) << path;
        EXPECT_EQ(d, 0) << path;
    }

    Money money;
    EXPECT_EQ(ReadNodeCurrency(root, "/R/Price", true, &money), S_OK);
    EXPECT_EQ(money.int64, 125000);
    EXPECT_EQ(ReadNodeCurrency(root, "/R/Huge", true, &money), E_ARITHMETIC_OVERFLOW);
    for (const char* path : {"/R/Neg", "/R/E", "/R/Mixed", "/R/Empty"}) {
        EXPECT_EQ(ReadNodeCurrency(root, path, true, &money), E_FAIL) << path;
        EXPECT_EQ(money.int64, 0) << path;
    }
    EXPECT_EQ(ReadNodeSmallCurrency(root, "/R/Neg", true, &money), E_FAIL);

    std::string text;
    EXPECT_EQ(ReadNodeIdentifier(root, "/R/Id", true, &text), S_OK);
    EXPECT_EQ(text, "ORD-77");
    for (const char* path : {"/R/Empty", "/R/Amp", "/R/Long"}) {
        EXPECT_EQ(ReadNodeIdentifier(root, path, true, &text), E_FAIL) << path;
        EXPECT_EQ(text, "") << path;
    }
    EXPECT_EQ(ReadNodeIdentifier(root, "/R/Missing", false, &text), S_FALSE);

    EXPECT_EQ(ReadNodeText(root, "/R/Nest", true, &text), S_OK);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(ReadNodeText(root, "", true, &text), E_INVALIDARG);
    EXPECT_EQ(ReadNodeText(root, "/R/Id", true, nullptr), E_INVALIDARG);
}

TEST(NodeReaderTest, AbsentNodes) {
    XmlDocument doc = XmlDocument::Parse("<R/>");
    // Leftover error information would hide whether the optional read below set any. With false as
    // third argument an absent node gives S_FALSE, an emptied output and no error information.
    ClearErrorInfo();
    std::string text = "stale";
    EXPECT_EQ(ReadNodeText(doc.asNode(), "/R/Missing", false, &text), S_FALSE);
    EXPECT_EQ(text, "");
    ErrorInfo info;
    EXPECT_EQ(GetErrorInfo(&info), S_FALSE);

    LONG value = 5;
    // With true the same absence is a failure that names the path, and the output is still reset,
    // here from 5 to 0.
    EXPECT_EQ(ReadNodeLong(doc.asNode(), "/R/Missing", true, &value), E_FAIL);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(GetErrorInfo(&info), S_OK);
    EXPECT_EQ(info.description,
              "Unexpected data format. The node \"/R/Missing\" was not found in XML document.");
    EXPECT_EQ(info.source, "");
}

TEST(NodeReaderTest, IsYes) {
    struct Case {
        const char* text;
        bool yes;
    } cases[] = {{"Y", true},  {"y", true}, {"1", true},  {"Yes", true},  {"no", false},
                 {"N", false}, {"", false}, {"10", true}, {"true", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsYes(c.text), c.yes) << c.text;
}

TEST(XmlTest, ParseErrorsCarryCodeLinePositionAndUrl) {
    XmlDocument ok = XmlDocument::Parse("<a/>", "http://h/x.cpl?sid=1");
    EXPECT_EQ(ok.parseError().errorCode, 0);
    XmlDocument bad = XmlDocument::Parse("<a>\n<b></a>", "http://h/x.cpl?sid=1");
    EXPECT_NE(bad.parseError().errorCode, 0);
    EXPECT_EQ(bad.parseError().line, 2);
    EXPECT_GT(bad.parseError().linepos, 0);
    EXPECT_EQ(bad.parseError().url, "http://h/x.cpl?sid=1");
    EXPECT_FALSE(bad.parseError().reason.empty());
}

TEST(XmlTest, XPathLiteralMatchesExactlyWhateverQuotesTheKeyHolds) {
    // XPath 1.0 has no escape inside a string literal, so a key holding both kinds of quote cannot
    // simply be wrapped in one of them. The entry X is there for the last check: if a quote in the
    // key ended the literal, the union would select that entry.
    XmlDocument doc = XmlDocument::Parse(
        R"(<R><C><Code>A"B</Code></C><C><Code>A'B</Code></C><C><Code>A"'B</Code></C><C><Code>X</Code></C></R>)");
    for (const char* key : {"A\"B", "A'B", "A\"'B"}) {
        auto node = doc.selectSingleNode("/R/C[Code=" + XPathLiteral(key) + "]/Code");
        ASSERT_TRUE(node) << key;
        EXPECT_EQ(node->text(), key);
    }
    // A key crafted to widen the selection selects nothing.
    EXPECT_FALSE(doc.selectSingleNode("/R/C[Code=" + XPathLiteral("\"] | /R/C[Code=\"X") + "]"));
}

/*
 * Runs RawServer against libcurl clients and checks both ends of an exchange: the curl result the
 * client gets and the requests the server recorded. Each test starts its own server, so the
 * recorded list begins empty and its indexes follow the order of the calls in that test. TrustOnly
 * decides which CA the client accepts; leaving it out or passing another CA must make the
 * handshake fail. CurlSession carries the transfers that belong together, Fetch the single ones.
 */
#include "CurlSession.h"
#include "TempFolder.h"
#include "lumetra/lab/RawServer.h"
#include "lumetra/lab/TestCertificates.h"

#include <gtest/gtest.h>

namespace lumetra::lab {
namespace {

using test::CurlResult;
using test::CurlSession;
using test::Fetch;

// Answers any request alike, so the tests tell requests apart by what the server recorded, not by
// the body.
RawServer::Handler AnswerXml() {
    return [](const RecordedRequest&) { return Response::xml("<ok/>"); };
}

void TrustOnly(CURL* easy, const std::string& caFile) {
    curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());
    // libcurl may be built with a default CA directory; clearing it keeps system certificates from
    // being accepted besides caFile.
    curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes curl compare the certificate's names with the host in the URL.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
}

TEST(RawServerTls, HttpsAndHttpShareOnePort) {
    RawServer server(AnswerXml());
    ASSERT_FALSE(server.caFile().empty());
    CurlSession session;
    auto https = [&](const std::string& url) {
        return session.perform(url, [&](CURL* easy) { TrustOnly(easy, server.caFile()); });
    };
    CurlResult first = https(server.httpsUrl("/GetServer.cpl?x=1"));
    ASSERT_EQ(first.code, CURLE_OK) << first.error;
    EXPECT_EQ(first.body, "<ok/>");
    // The certificate names localhost as well as the address.
    std::string resolve = "localhost:" + std::to_string(server.port()) + ":127.0.0.1";
    // A RESOLVE entry reads host:port:address and pins localhost to IPv4, whatever the machine's
    // resolver says. libcurl does not copy the list, so it must live until perform returns.
    curl_slist* resolveList = session.headers({resolve});
    CurlResult byName = session.perform(
        "https://localhost:" + std::to_string(server.port()) + "/by-name", [&](CURL* easy) {
            TrustOnly(easy, server.caFile());
            curl_easy_setopt(easy, CURLOPT_RESOLVE, resolveList);
        });
    ASSERT_EQ(byName.code, CURLE_OK) << byName.error;
    CurlResult plain = Fetch(server.httpUrl("/plain"));
    ASSERT_EQ(plain.code, CURLE_OK) << plain.error;

    // Each transfer ends before the next begins, so index 0 is the first HTTPS call, 1 the call by
    // name and 2 the plain one.
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].tls);
    EXPECT_EQ(requests[0].target, "/GetServer.cpl?x=1");
    EXPECT_TRUE(requests[1].tls);
    EXPECT_FALSE(requests[2].tls);
    EXPECT_EQ(requests[2].target, "/plain");
}

TEST(RawServerTls, KeptAliveTlsConnectionCarriesSeveralRequests) {
    RawServer server(AnswerXml());
    CurlSession session;
    for (const char* path : {"/1", "/2"}) {
        // TrustOnly is applied alike each time because libcurl reuses a connection only when the
        // TLS settings match.
        CurlResult result = session.perform(server.httpsUrl(path),
                                            [&](CURL* easy) { TrustOnly(easy, server.caFile()); });
        ASSERT_EQ(result.code, CURLE_OK) << result.error;
    }
    // The server ends the TLS connection after this answer; the answer still arrives whole.
    CurlResult last = session.perform(server.httpsUrl("/3"), [&](CURL* easy) {
        TrustOnly(easy, server.caFile());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, session.headers({"Connection: close"}));
    });
    ASSERT_EQ(last.code, CURLE_OK) << last.error;
    EXPECT_EQ(last.body, "<ok/>");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].connection, requests[1].connection);
    EXPECT_EQ(requests[1].connection, requests[2].connection);
}

TEST(RawServerTls, ClientThatDoesNotTrustTheCaRefuses) {
    RawServer server(AnswerXml());
    TempFolder otherFolder("lumetra-rawserver-test");
    CertificateFiles other = TestCertificates::Generate(otherFolder.path());

    // No CA is named here, so curl falls back on its default trust, which does not know the
    // server's CA.
    CurlResult systemTrust = Fetch(server.httpsUrl());
    EXPECT_EQ(systemTrust.code, CURLE_PEER_FAILED_VERIFICATION) << systemTrust.error;
    // A readable CA file of another issuer gives a verification error; a missing file would give a
    // different curl code.
    CurlResult otherCa =
        Fetch(server.httpsUrl(), [&](CURL* easy) { TrustOnly(easy, other.caFile); });
    EXPECT_EQ(otherCa.code, CURLE_PEER_FAILED_VERIFICATION) << otherCa.error;
    // The client gives up during the handshake, before it sends any HTTP, so nothing may be
    // recorded.
    EXPECT_EQ(server.requestCount(), 0u);
    // A failed handshake costs the server nothing.
    CurlResult trusted =
        Fetch(server.httpsUrl(), [&](CURL* easy) { TrustOnly(easy, server.caFile()); });
    EXPECT_EQ(trusted.code, CURLE_OK) << trusted.error;
}

TEST(RawServerTls, ServesGivenCertificateFiles) {
    TempFolder folder("lumetra-rawserver-test");
    CertificateFiles files = TestCertificates::Generate(folder.path());
    RawServerOptions options;
    options.certFile = files.certFile;
    options.keyFile = files.keyFile;
    options.caFile = files.caFile;
    RawServer server(AnswerXml(), options);
    EXPECT_EQ(server.caFile(), files.caFile);
    CurlResult result =
        Fetch(server.httpsUrl(), [&](CURL* easy) { TrustOnly(easy, files.caFile); });
    EXPECT_EQ(result.code, CURLE_OK) << result.error;
}

TEST(RawServerTls, RefusesUnusableCertificateSettings) {
    RawServerOptions keyMissing;
    keyMissing.certFile = "/nonexistent/server.pem";
    // A certificate without a key is refused as a bad argument.
    EXPECT_THROW(RawServer(AnswerXml(), keyMissing), std::invalid_argument);
    RawServerOptions filesMissing = keyMissing;
    filesMissing.keyFile = "/nonexistent/server.key";
    // With both paths set the files themselves are missing; the test leaves the exception type
    // open.
    EXPECT_ANY_THROW(RawServer(AnswerXml(), filesMissing));
}

} // namespace
} // namespace lumetra::lab

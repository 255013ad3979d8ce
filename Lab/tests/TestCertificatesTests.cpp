/*
 * Generates certificate files in temporary folders, reads them back with OpenSSL and checks that a
 * TLS client trusting only the CA would accept the server certificate. ReadCertificate and ReadKey
 * turn files into owning handles, and Verifies runs OpenSSL's chain, purpose and name checks on
 * them. The tests also cover validity dates, key file permissions, the independence of two
 * generations and an unusable folder.
 */
#include "OpenSslHandles.h"
#include "TempFolder.h"
#include "lumetra/lab/TestCertificates.h"

#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <openssl/pem.h>
#include <stdexcept>

namespace lumetra::lab {
namespace {

// Gives an empty handle when the file cannot be opened or parsed, so callers assert on the result
// before using it.
ossl::Cert ReadCertificate(const std::string& path) {
    ossl::Bio bio(BIO_new_file(path.c_str(), "r"));
    return ossl::Cert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

ossl::PKey ReadKey(const std::string& path) {
    ossl::Bio bio(BIO_new_file(path.c_str(), "r"));
    return ossl::PKey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr)
                          : nullptr);
}

// Verifies `leaf` against `ca` for a TLS server with the given name (host or IP address).
bool Verifies(X509* ca, X509* leaf, const char* host, const char* ip) {
    // The store holds just the given CA, so a chain can end nowhere else.
    ossl::Store store(X509_STORE_new());
    ossl::StoreContext context(X509_STORE_CTX_new());
    if (!store || !context || X509_STORE_add_cert(store.get(), ca) != 1 ||
        X509_STORE_CTX_init(context.get(), store.get(), leaf, nullptr) != 1) {
        return false;
    }
    // The parameters belong to the context, so they are not freed here, and they can be set only
    // after the init call above.
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(context.get());
    X509_VERIFY_PARAM_set_purpose(param, X509_PURPOSE_SSL_SERVER);
    // A null host or ip leaves that check out, so each caller passes one of them to have a name
    // tested.
    if (host) {
        X509_VERIFY_PARAM_set1_host(param, host, 0);
    }
    if (ip) {
        X509_VERIFY_PARAM_set1_ip_asc(param, ip);
    }
    return X509_verify_cert(context.get()) == 1;
}

TEST(TestCertificates, ServerCertificateChainsToTheCaForLoopbackNames) {
    TempFolder folder("lumetra-certs-test");
    // Neither lab nor ca exists yet, so Generate has to create both levels.
    std::string nested = folder.path() + "/lab/ca";
    CertificateFiles files = TestCertificates::Generate(nested);
    EXPECT_EQ(files.caFile, nested + "/ca.pem");

    ossl::Cert ca = ReadCertificate(files.caFile);
    ossl::Cert server = ReadCertificate(files.certFile);
    ossl::PKey key = ReadKey(files.keyFile);
    ASSERT_TRUE(ca && server && key);
    // X509_check_ca returns other non-zero values for older kinds of CA certificate; 1 means a
    // version 3 certificate marked as a CA.
    EXPECT_EQ(X509_check_ca(ca.get()), 1);
    EXPECT_EQ(X509_check_ca(server.get()), 0);
    EXPECT_EQ(X509_check_private_key(server.get(), key.get()), 1);

    EXPECT_TRUE(Verifies(ca.get(), server.get(), "localhost", nullptr));
    EXPECT_TRUE(Verifies(ca.get(), server.get(), nullptr, "127.0.0.1"));
    EXPECT_FALSE(Verifies(ca.get(), server.get(), "example.com", nullptr));
    EXPECT_FALSE(Verifies(ca.get(), server.get(), nullptr, "127.0.0.2"));
    // The CA does not pass for a server itself.
    EXPECT_FALSE(Verifies(ca.get(), ca.get(), "localhost", nullptr));

    // Valid already for a clock somewhat behind, and for years to come.
    std::time_t hoursAgo = std::time(nullptr) - 12 * 3600;
    std::time_t inFourYears = std::time(nullptr) + 4L * 365 * 24 * 3600;
    // X509_cmp_time returns 0 on error, so the strict comparisons here and below fail on an
    // unreadable date too.
    EXPECT_LT(X509_cmp_time(X509_get0_notBefore(server.get()), &hoursAgo), 0);
    EXPECT_GT(X509_cmp_time(X509_get0_notAfter(server.get()), &inFourYears), 0);

    auto keyMode = std::filesystem::status(files.keyFile).permissions();
    // Owner read and write is mode 0600; comparing the whole mask also fails if group or others
    // have any access.
    EXPECT_EQ(keyMode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(TestCertificates, EachGenerationMakesANewCa) {
    TempFolder folder("lumetra-certs-test");
    CertificateFiles first = TestCertificates::Generate(folder.path() + "/1");
    CertificateFiles second = TestCertificates::Generate(folder.path() + "/2");
    ossl::Cert firstCa = ReadCertificate(first.caFile);
    ossl::Cert secondServer = ReadCertificate(second.certFile);
    ASSERT_TRUE(firstCa && secondServer);
    // A server certificate of the second run must not verify against the first run's CA, even for
    // a correct name.
    EXPECT_FALSE(Verifies(firstCa.get(), secondServer.get(), "localhost", nullptr));
}

TEST(TestCertificates, UnwritableFolderThrows) {
    // /dev/null is a device, not a folder, so nothing can be created beneath it, whatever rights
    // the user has.
    EXPECT_THROW(TestCertificates::Generate("/dev/null/certs"), std::runtime_error);
}

} // namespace
} // namespace lumetra::lab

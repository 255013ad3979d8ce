/*
 * Reuses the PEM files in a folder while all three exist and the server certificate has more than
 * a day left, and otherwise has TestCertificates write a new set. Ensure looks for the files
 * first, then StillValid parses the server certificate. Only that certificate's dates count: the
 * CA file and the key need only exist.
 */
#include "CertificateStore.h"

#include "lumetra/lab/TestCertificates.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace lumetra::lab::demo {

namespace {

constexpr int kRenewDays = 1;

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
struct CertFree {
    void operator()(X509* cert) const { X509_free(cert); }
};

// True when the certificate file reads and stays valid for at least kRenewDays more.
bool StillValid(const std::string& certFile) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(certFile.c_str(), "rb"));
    if (!file) {
        return false;
    }
    std::unique_ptr<X509, CertFree> cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr));
    if (!cert) {
        return false;
    }
    time_t soon = std::time(nullptr) + kRenewDays * 24 * 60 * 60;
    // With soon 86,400 seconds ahead, a certificate ending in 20 hours fails. OpenSSL gives 0 for
    // a date it cannot parse, which fails either strict comparison.
    return X509_cmp_current_time(X509_get0_notBefore(cert.get())) < 0 &&
           X509_cmp_time(X509_get0_notAfter(cert.get()), &soon) > 0;
}

} // namespace

CertificateFiles CertificateStore::Ensure(const std::string& folder) {
    CertificateFiles files{folder + "/ca.pem", folder + "/server.pem", folder + "/server.key"};
    bool present = std::filesystem::exists(files.caFile) &&
                   std::filesystem::exists(files.certFile) &&
                   std::filesystem::exists(files.keyFile);
    if (present && StillValid(files.certFile)) {
        return files;
    }
    // True only when the folder was made just now; it is closed to others before the private key
    // is written into it.
    if (std::filesystem::create_directories(folder)) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
    }
    return TestCertificates::Generate(folder);
}

} // namespace lumetra::lab::demo

/*
 * Generates a throwaway certificate authority and a localhost server certificate signed by it, and
 * writes them as PEM files with the server's key. Both certificates go through the same steps: new
 * key, certificate with names and validity, extensions, then signature. The CA must be complete
 * first, since the server certificate takes its issuer name and key identifier from it. Failures
 * of OpenSSL or the file system surface as std::runtime_error.
 */
#include "lumetra/lab/TestCertificates.h"

#include "OpenSslHandles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra::lab {

namespace {

constexpr long kDay = 24L * 60 * 60;
// Seconds, as X509_gmtime_adj expects: 5 * 365 * 86400 = 157680000, which fits even a 32-bit long.
// Leap days are not counted.
constexpr long kValidity = 5 * 365 * kDay;

// Reports the oldest queued OpenSSL error, then empties the queue so that nothing left over shows
// up in a later message.
[[noreturn]] void ThrowOpenSsl(const char* what) {
    unsigned long code = ERR_get_error();
    char text[256] = "no detail";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    ERR_clear_error();
    throw std::runtime_error(std::string("certificate generation: ") + what + ": " + text);
}

// For calls that return exactly 1 on success. X509_sign returns the signature's size instead, so
// Sign tests it separately.
void Check(int ok, const char* what) {
    if (ok != 1) {
        ThrowOpenSsl(what);
    }
}

ossl::PKey NewKey() {
    ossl::PKey key(EVP_EC_gen("P-256"));
    if (!key) {
        ThrowOpenSsl("EC key");
    }
    return key;
}

void SetName(X509_NAME* name, const char* commonName) {
    auto add = [&](const char* field, const char* value) {
        auto bytes = reinterpret_cast<const unsigned char*>(value);
        // The first -1 lets OpenSSL measure the string; the last two arguments append the entry as
        // a name component of its own.
        Check(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, bytes, -1, -1, 0),
              "subject name");
    };
    add("O", "Lumetra Lab");
    add("CN", commonName);
}

void SetRandomSerial(X509* cert) {
    ossl::BigNum serial(BN_new());
    // 63 random bits keep the serial positive and unique enough to tell certificates apart.
    if (!serial || BN_rand(serial.get(), 63, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) != 1 ||
        BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(cert)) == nullptr) {
        ThrowOpenSsl("serial number");
    }
}

// Call after the public key is set and before Sign: "hash" is computed from the certificate's key,
// and an extension added after signing would not be covered by the signature.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    // For the CA itself, issuer and subject are the same certificate. The issuer given here is
    // where "keyid" looks up the authority's key identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    ossl::Extension ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
    if (!ext) {
        ThrowOpenSsl("extension");
    }
    Check(X509_add_ext(cert, ext.get(), -1), "extension");
}

// A certificate for `key` with its validity and names; issuer == nullptr makes it self-signed.
ossl::Cert NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer) {
    ossl::Cert cert(X509_new());
    if (!cert) {
        ThrowOpenSsl("certificate");
    }
    Check(X509_set_version(cert.get(), X509_VERSION_3), "version");
    SetRandomSerial(cert.get());
    // Back-dated a day so that a clock a little behind still accepts it.
    if (X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay) == nullptr ||
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValidity) == nullptr) {
        ThrowOpenSsl("validity");
    }
    SetName(X509_get_subject_name(cert.get()), commonName);
    // A self-signed certificate copies its own subject, so SetName has to run before this.
    X509_NAME* issuerName =
        issuer ? X509_get_subject_name(issuer) : X509_get_subject_name(cert.get());
    Check(X509_set_issuer_name(cert.get(), issuerName), "issuer name");
    Check(X509_set_pubkey(cert.get(), key), "public key");
    return cert;
}

void Sign(X509* cert, EVP_PKEY* issuerKey) {
    if (X509_sign(cert, issuerKey, EVP_sha256()) <= 0) {
        ThrowOpenSsl("signature");
    }
}

// `write` gets a memory BIO and must return 1 on success.
template <class Write> std::string ToPem(Write write) {
    ossl::Bio bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1) {
        ThrowOpenSsl("PEM encoding");
    }
    char* data = nullptr;
    long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, which is freed on return, so they are copied out.
    return std::string(data, static_cast<std::size_t>(size));
}

// Closes the descriptor on every way out of a scope, including exceptions. A negative value, from
// a failed open(), is held but not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// write() may take only part of the data, so the loop goes on from what was accepted; a call
// interrupted by a signal is repeated.
bool WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of zero bytes counts as failure too, as it would otherwise loop without
        // progress.
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// Written under a temporary name and renamed, so that a crash leaves the old file or the new
// one, never half of one.
void WriteFile(const std::filesystem::path& path, const std::string& text, mode_t mode) {
    std::filesystem::path temp = path;
    // Staying in the target's folder keeps both names on one file system, which rename() needs.
    temp += ".tmp";
    // Reads errno, so it must be called directly after the failing call, before a descriptor is
    // closed.
    auto fail = [&](const char* what) {
        throw std::runtime_error(std::string("certificate generation: ") + what + " " +
                                 temp.string() + ": " + std::strerror(errno));
    };
    {
        FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode));
        if (fd.get() < 0) {
            fail("cannot create");
        }
        // The mode given to open() applies to a new file only.
        if (::fchmod(fd.get(), mode) != 0 || !WriteAll(fd.get(), text) || ::fsync(fd.get()) != 0) {
            fail("cannot write");
        }
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        fail("cannot rename");
    }
}

} // namespace

CertificateFiles TestCertificates::Generate(const std::string& folder) {
    // Errors left by earlier OpenSSL use on this thread would otherwise be reported as the cause
    // of a failure here.
    ERR_clear_error();
    ossl::PKey caKey = NewKey();
    ossl::Cert ca = NewCertificate(caKey.get(), "Lumetra Lab Test CA", nullptr);
    // pathlen:0 lets this CA sign end certificates but no further CAs.
    AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    // Needed by the server's authority key identifier below: "keyid:always" fails if the issuer
    // has no subject key identifier.
    AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    Sign(ca.get(), caKey.get());

    ossl::PKey serverKey = NewKey();
    ossl::Cert server = NewCertificate(serverKey.get(), "localhost", ca.get());
    AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    AddExtension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
    AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    Sign(server.get(), caKey.get());

    std::filesystem::path dir(folder);
    std::error_code error;
    // A folder that already exists is not an error.
    std::filesystem::create_directories(dir, error);
    if (error) {
        throw std::runtime_error("certificate generation: cannot create " + folder + ": " +
                                 error.message());
    }
    CertificateFiles files{(dir / "ca.pem").string(), (dir / "server.pem").string(),
                           (dir / "server.key").string()};
    // The CA key is not written, so nothing more can be signed once this returns. Each call makes
    // a new CA, and clients must load the matching ca.pem.
    WriteFile(files.caFile, ToPem([&](BIO* b) { return PEM_write_bio_X509(b, ca.get()); }), 0644);
    WriteFile(files.certFile, ToPem([&](BIO* b) { return PEM_write_bio_X509(b, server.get()); }),
              0644);
    // No cipher or passphrase is passed, so the key is stored unencrypted, hence the owner-only
    // mode.
    WriteFile(files.keyFile, ToPem([&](BIO* b) {
                  return PEM_write_bio_PrivateKey(b, serverKey.get(), nullptr, nullptr, 0, nullptr,
                                                  nullptr);
              }),
              0600);
    return files;
}

} // namespace lumetra::lab

// A private CA and a server certificate for https on the loopback address.
#pragma once

#include "lumetra/lab/CertificateFiles.h"

#include <string>

namespace lumetra::lab {

class TestCertificates {
public:
    // Makes, in memory, a self-signed CA (CA:TRUE) and a server certificate signed by it for
    // DNS:localhost and IP:127.0.0.1, both EC P-256, valid from a day ago for five years, and
    // writes "ca.pem", "server.pem" and "server.key" into `folder` (created when missing;
    // existing files are replaced). The CA's own key is never written, so the CA can vouch for
    // this one server only. Throws std::runtime_error when OpenSSL or the file system fails.
    static CertificateFiles Generate(const std::string& folder);
};

} // namespace lumetra::lab

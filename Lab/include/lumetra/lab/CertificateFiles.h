// Where a generated CA and server certificate were written.
#pragma once

#include <string>

namespace lumetra::lab {

struct CertificateFiles {
    std::string caFile;   // CA certificate (PEM): what clients trust
    std::string certFile; // server certificate (PEM), signed by the CA
    std::string keyFile;  // server private key (PEM, PKCS#8, mode 0600)
};

} // namespace lumetra::lab

// The lab's own CA and server certificate, kept in its data folder: made on first start (and
// again when missing or about to expire), so that a client set up with the CA file keeps
// trusting the lab across restarts.
#pragma once

#include "lumetra/lab/CertificateFiles.h"

#include <string>

namespace lumetra::lab::demo {

class CertificateStore {
public:
    // Throws std::runtime_error when the files can be neither read nor made.
    static CertificateFiles Ensure(const std::string& folder);
};

} // namespace lumetra::lab::demo

// The options every command that talks to the service understands, read from flags and the
// environment into the order core's connection options.
#pragma once

#include "Arguments.h"
#include "orbisend/ordering/ServiceSession.h"

#include <vector>

namespace lumetra::cli {

using orbisend::ConnectionOptions;
using orbisend::ServiceSession;

std::vector<OptionRule> ConnectionOptionRules(bool withLogin);
// Reads them from flags and the environment (LUMETRA_ROOT, LUMETRA_OEM,
// LUMETRA_CA_FILE, LUMETRA_SERVICE, LUMETRA_LANGUAGE, LUMETRA_ACCOUNT,
// LUMETRA_PASSWORD_FILE).
ConnectionOptions ReadConnectionOptions(const Arguments& args, bool withLogin);

} // namespace lumetra::cli

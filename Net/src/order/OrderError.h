// How the order reports its own failures: error information only (no box,
// no log line), with the order's ProgID as the source.
#pragma once

#include "lumetra/Status.h"

namespace lumetra::net {

// Sets the catalogue text of `messageId` as error information and returns `hr`.
HRESULT OrderError(int messageId, HRESULT hr = E_UNEXPECTED);

} // namespace lumetra::net

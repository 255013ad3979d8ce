// The checks most scripts start with: an open session, and an order that session may touch.
#pragma once

#include "LabContext.h"
#include "Params.h"
#include "StoreRecords.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace lumetra::lab::demo {

class SessionGate {
public:
    // The session of the "sid" parameter (or of `sid` when given), its expiry moved on; or
    // nothing, with *status kBadParameter or kInvalidSession.
    static std::optional<SessionRecord> Open(LabContext& lab, Params& params, std::int64_t nowMs,
                                             int* status, std::string_view sid = {});
    // The order of the "orderid" parameter when this session created it or its customer
    // signed in to this session; open only when asked. Otherwise nothing, with *status
    // kBadParameter, kUnknownOrder or kOrderClosed.
    static std::optional<OrderRow> Order(LabContext& lab, const SessionRecord& session,
                                         Params& params, bool mustBeOpen, int* status);
    // A session identifier: 64 lower-case hexadecimal digits.
    static bool LooksLikeId(std::string_view sid);
};

} // namespace lumetra::lab::demo

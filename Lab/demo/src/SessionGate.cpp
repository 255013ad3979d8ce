/*
 * Decides whether a request may go on, by looking its session and order up in the store. Open
 * comes first, because Order needs the session record it returns to settle ownership. Both report
 * a refusal as an empty optional with *status set, and leave *status alone on success.
 */
#include "SessionGate.h"

#include "ServiceStatus.h"
#include "Tokens.h"

#include <algorithm>
#include <charconv>

namespace lumetra::lab::demo {

bool SessionGate::LooksLikeId(std::string_view sid) {
    return sid.size() == 64 && std::all_of(sid.begin(), sid.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::optional<SessionRecord> SessionGate::Open(LabContext& lab, Params& params, std::int64_t nowMs,
                                               int* status, std::string_view sid) {
    std::string id = sid.empty() ? params.text("sid", 64) : std::string(sid);
    if (params.failed()) {
        *status = kBadParameter;
        return std::nullopt;
    }
    std::optional<SessionRecord> session;
    // An id of the wrong shape is not looked up; it ends as kInvalidSession, like an unknown one.
    if (LooksLikeId(id)) {
        session = lab.store.session(Tokens::Digest(id));
    }
    // The expiry moment itself is already too late: a session with expiresMs 5000 is refused at
    // nowMs 5000.
    if (!session || session->closed || session->expiresMs <= nowMs) {
        *status = kInvalidSession;
        return std::nullopt;
    }
    session->expiresMs = nowMs + lab.sessionLifetime.count();
    lab.store.touchSession(session->digest, session->expiresMs);
    return session;
}

std::optional<OrderRow> SessionGate::Order(LabContext& lab, const SessionRecord& session,
                                           Params& params, bool mustBeOpen, int* status) {
    std::string text = params.text("orderid", 20);
    if (params.failed()) {
        *status = kBadParameter;
        return std::nullopt;
    }
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    std::optional<OrderRow> order;
    // The number must fill the whole text: "100001x" stops at the x and is answered as
    // kUnknownOrder, not kBadParameter.
    if (error == std::errc() && end == text.data() + text.size()) {
        order = lab.store.order(id);
    }
    // Someone else's order is answered as unknown: its existence is none of this session's
    // business.
    if (!order || (order->sessionDigest != session.digest &&
                   !lab.store.signedIn(session.digest, order->customerId))) {
        *status = kUnknownOrder;
        return std::nullopt;
    }
    // Comes after the ownership test, so a session is not told that someone else's order is
    // closed.
    if (mustBeOpen && order->order.state != "open") {
        *status = kOrderClosed;
        return std::nullopt;
    }
    return order;
}

} // namespace lumetra::lab::demo

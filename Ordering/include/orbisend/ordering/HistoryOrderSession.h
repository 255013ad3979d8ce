// An order of the history taken up again on its service, for resume and cancel: the session
// logged in to the order's service in its language, the order's customer signed in (with the
// password the history keeps for an account the checkout made, or the one the user gives) and
// an order object to send the order's requests with.
#pragma once

#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderJournal.h"
#include "orbisend/ordering/ServiceSession.h"

#include <optional>
#include <string>

namespace orbisend {

// The order `number` of the history, which must be unfinished or unknown; OrderFailure
// otherwise. `what` is the run's goal: "finish", "cancel".
OrderRecord FindOpenOrder(OrderJournal& journal, const std::string& number, const char* what);

class HistoryOrderSession {
public:
    // `options` as the user gave them; the record's service and language fill them in.
    // `customerPassword` is the user's for the order's account, else the one the history keeps.
    HistoryOrderSession(ConnectionOptions options, const OrderRecord& record,
                        std::optional<std::string> customerPassword);

    lumetra::net::ILumetraConnection* connection() const { return session_.connection(); }
    lumetra::net::ILumetraOrder* order() const { return order_.Get(); }

private:
    ServiceSession session_;
    lumetra::ComPtr<lumetra::net::ILumetraCustomer> customer_;
    lumetra::ComPtr<lumetra::net::ILumetraOrder> order_;
};

} // namespace orbisend

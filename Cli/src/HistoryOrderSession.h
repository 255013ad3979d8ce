// An order of the history taken up again on its service, for resume and cancel: the session
// logged in to the order's service in its language, the order's customer signed in (with the
// password the history keeps for an account the checkout made, or the one the user gives) and
// an order object to send the order's requests with.
#pragma once

#include "Arguments.h"
#include "ServiceSession.h"
#include "lumetra/net/LumetraOrder.h"
#include "orbisend/ordering/OrderJournal.h"

#include <string>
#include <vector>

namespace lumetra::cli {

// The options both commands take.
std::vector<OptionSpec> HistoryOrderOptionSpecs();

// The order `number` of the history, which must be unfinished or unknown; CliError otherwise.
orbisend::OrderRecord FindOpenOrder(orbisend::OrderJournal& journal, const std::string& number,
                                    const char* what);

class HistoryOrderSession {
public:
    HistoryOrderSession(const Arguments& args, const orbisend::OrderRecord& record);

    net::ILumetraConnection* connection() const { return session_.connection(); }
    net::ILumetraOrder* order() const { return order_.Get(); }

private:
    ServiceSession session_;
    ComPtr<net::ILumetraCustomer> customer_;
    ComPtr<net::ILumetraOrder> order_;
};

} // namespace lumetra::cli

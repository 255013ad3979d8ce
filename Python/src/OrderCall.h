// session.order(): a whole order, from the photos to its confirmation, in the steps the GIL
// allows: the inputs taken from Python, the order made ready on the service (no GIL), a last
// look for Ctrl-C before anything is ordered, the run (no GIL), the answer to Python.
#pragma once

#include "Interruptible.h"
#include "PySession.h"
#include "orbisend/ordering/CustomerAccount.h"
#include "orbisend/ordering/NewOrder.h"
#include "orbisend/ordering/OrderRun.h"

#include <optional>
#include <pybind11/pybind11.h>

namespace lumetra::python {

struct OrderSummary {
    py::list rows() const;
    struct Row {
        std::string name;
        long quantity = 0;
        std::int64_t unit = 0, total = 0;
    };
    std::vector<Row> breakdown;
    std::int64_t delivery = 0, discount = 0, tax = 0, total = 0;
};

class OrderCall {
public:
    explicit OrderCall(const OrderRequest& request);

    void prepare(orbisend::ServiceSession& session);
    // With the GIL: a Ctrl-C that came while the order was made ready ends the call here.
    void checkInterrupt();
    void place(orbisend::ServiceSession& session);
    // With the GIL: the confirmed order, or the exception that tells its end.
    py::dict answer();

private:
    std::vector<orbisend::PhotoChoice> choices_;
    orbisend::CustomerInput customer_;
    std::optional<long> delivery_;
    std::optional<std::string> promo_;
    std::optional<orbisend::CardInput> card_;
    long retries_, retryDelay_;
    Interruptible interruptible_;

    orbisend::CustomerAccount account_;
    ComPtr<net::ILumetraOrder> order_;
    std::string currency_;
    OrderSummary summary_;
    orbisend::OrderRunResult result_;
};

} // namespace lumetra::python

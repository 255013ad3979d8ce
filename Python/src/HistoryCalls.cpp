#include "HistoryCalls.h"

#include "Interruptible.h"
#include "OrderEnds.h"
#include "orbisend/ordering/HistoryOrderSession.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/OrderRun.h"

namespace lumetra::python {

using orbisend::OrderJournal;
using orbisend::OrderRecord;
using orbisend::PhotoRecord;

namespace {

py::dict RecordToPython(const OrderRecord& o) {
    py::list photos;
    for (const PhotoRecord& p : o.photos)
        photos.append(py::dict(py::arg("path") = p.path, py::arg("product_id") = p.productId,
                               py::arg("product") = p.productName, py::arg("quantity") = p.quantity,
                               py::arg("uploaded") = p.acknowledged()));
    return py::dict(py::arg("number") = o.number,
                    py::arg("state") = orbisend::OrderStateName(o.state),
                    py::arg("placed_ms") = o.placedMs, py::arg("service") = o.serviceName,
                    py::arg("service_id") = o.serviceId, py::arg("total") = o.total,
                    py::arg("currency") = o.currency, py::arg("photos") = photos);
}

// The run of an order of the history, with the GIL released; `run` is resume or cancel.
template <class Run>
orbisend::OrderRunResult
RunOnHistory(const std::string& number, const char* goal, orbisend::ConnectionOptions options,
             std::optional<std::string> customerPassword, Interruptible& interruptible, Run&& run) {
    py::gil_scoped_release released;
    OrderJournal journal([&](const std::string& text) { interruptible.warn(text); });
    const OrderRecord record = orbisend::FindOpenOrder(journal, number, goal);
    return run(record, journal, std::move(options), std::move(customerPassword));
}

} // namespace

py::list History() {
    std::vector<OrderRecord> orders;
    std::string notice;
    {
        py::gil_scoped_release released;
        OrderJournal journal([&](const std::string& text) { notice = text; });
        notice = journal.history().notice();
        orders = journal.history().orders();
    }
    if (!notice.empty())
        py::module_::import("warnings")
            .attr("warn")(notice, py::module_::import("lumetra._errors").attr("HistoryWarning"));
    py::list list;
    for (const OrderRecord& o : orders)
        list.append(RecordToPython(o));
    return list;
}

py::dict Resume(const std::string& number, orbisend::ConnectionOptions options,
                std::optional<std::string> customerPassword, py::object progress, long retries,
                long retryDelay) {
    Interruptible interruptible(std::move(progress));
    std::size_t before = 0;
    orbisend::OrderRunResult result = RunOnHistory(
        number, "finish", std::move(options), std::move(customerPassword), interruptible,
        [&](const OrderRecord& record, OrderJournal& journal, auto connection, auto password) {
            const auto pending = orbisend::PhotosToSend(record);
            before = record.photos.size() - pending.size();
            orbisend::HistoryOrderSession run(std::move(connection), record, std::move(password));
            return orbisend::ResumeOrder(run, record, pending, journal,
                                         interruptible.controls(retries, retryDelay));
        });
    RaiseUnlessReached(result, orbisend::EndMessage::Confirmed, interruptible);
    return py::dict(py::arg("number") = number, py::arg("state") = "confirmed",
                    py::arg("images") = result.outcome.uploaded,
                    py::arg("uploaded_before") = before);
}

py::dict Cancel(const std::string& number, orbisend::ConnectionOptions options,
                std::optional<std::string> customerPassword) {
    Interruptible interruptible{py::none()};
    orbisend::OrderRunResult result = RunOnHistory(
        number, "cancel", std::move(options), std::move(customerPassword), interruptible,
        [&](const OrderRecord& record, OrderJournal& journal, auto connection, auto password) {
            orbisend::HistoryOrderSession run(std::move(connection), record, std::move(password));
            return orbisend::CancelOrder(run, record.number, journal);
        });
    RaiseUnlessReached(result, orbisend::EndMessage::Cancelled, interruptible);
    return py::dict(py::arg("number") = number, py::arg("state") = "cancelled");
}

} // namespace lumetra::python

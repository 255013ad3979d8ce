#include "PySession.h"

#include "Catalogue.h"
#include "OrderCall.h"
#include "orbisend/ordering/OrderFailure.h"
#include "orbisend/ordering/PhotoPrices.h"
#include "orbisend/ordering/StalePrintFolders.h"

#include <pybind11/stl.h>

namespace lumetra::python {

std::vector<orbisend::PhotoChoice> PhotoChoicesFrom(const std::vector<PhotoTuple>& photos) {
    std::vector<orbisend::PhotoChoice> choices;
    for (const auto& [path, product, quantity, whiteBorders, colorCorrection, variableWidth,
                      rotation, cropX, cropY] : photos) {
        orbisend::PhotoChoice choice;
        choice.path = path;
        if (product)
            choice.productId = static_cast<LONG>(*product);
        choice.quantity = static_cast<LONG>(quantity);
        choice.whiteBorders = whiteBorders;
        choice.colorCorrection = colorCorrection;
        choice.variableWidth = variableWidth;
        choice.rotation = rotation;
        choice.cropX = cropX;
        choice.cropY = cropY;
        choices.push_back(std::move(choice));
    }
    return choices;
}

PySession::PySession(orbisend::ConnectionOptions options) {
    py::gil_scoped_release released;
    // Print files are copies of the user's photos: what a killed run left goes now.
    orbisend::RemoveStalePrintFolders(orbisend::PrintFolderRoot());
    auto session = std::make_unique<orbisend::ServiceSession>(std::move(options));
    session->open();
    session->login();
    session_ = std::move(session);
}

PySession::~PySession() {
    close();
}

void PySession::close() {
    py::gil_scoped_release released;
    std::lock_guard lock(mutex_);
    session_.reset();
}

orbisend::ServiceSession& PySession::open() const {
    if (!session_)
        throw orbisend::OrderFailure("the session is closed");
    return *session_;
}

py::list PySession::services() {
    std::vector<ServiceRow> rows;
    {
        py::gil_scoped_release released;
        std::lock_guard lock(mutex_);
        rows = ReadServices(open().connection());
    }
    return ToPython(rows);
}

py::dict PySession::catalogue() {
    CatalogueRead read;
    {
        py::gil_scoped_release released;
        std::lock_guard lock(mutex_);
        orbisend::ServiceSession& s = open();
        read = ReadCatalogue(s.connection(), s.service(), s.currency());
    }
    return ToPython(read);
}

py::dict PySession::quote(const std::vector<PhotoTuple>& photos) {
    std::vector<orbisend::PhotoChoice> choices = PhotoChoicesFrom(photos);
    std::vector<orbisend::PhotoPlan> plans;
    std::vector<orbisend::PhotoPrice> prices;
    Money sum;
    std::string currency;
    {
        py::gil_scoped_release released;
        std::lock_guard lock(mutex_);
        orbisend::ServiceSession& s = open();
        plans = orbisend::PlanPhotos(choices, s.connection());
        prices = orbisend::PricePhotos(plans, &sum);
        currency = s.currency();
    }
    py::list rows;
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const orbisend::PhotoPlan& p = plans[i];
        const auto& g = p.geometry;
        rows.append(
            py::dict(py::arg("path") = p.photo.path, py::arg("product_id") = p.productId,
                     py::arg("product") = p.productName, py::arg("quantity") = p.photo.quantity,
                     py::arg("width") = p.width, py::arg("height") = p.height,
                     py::arg("print_size") = py::make_tuple(g.printSize.cx, g.printSize.cy),
                     py::arg("canvas") = py::make_tuple(g.canvas.Width(), g.canvas.Height()),
                     py::arg("printed") = g.PrintedSharePerMille(), py::arg("quality") = p.quality,
                     py::arg("unit_price") = prices[i].unit.int64,
                     py::arg("price") = prices[i].price.int64));
    }
    return py::dict(py::arg("currency") = currency, py::arg("photos") = rows,
                    py::arg("total") = sum.int64);
}

py::dict PySession::order(const OrderRequest& request) {
    OrderCall call(request);
    {
        py::gil_scoped_release released;
        std::lock_guard lock(mutex_);
        call.prepare(open());
    }
    call.checkInterrupt();
    {
        py::gil_scoped_release released;
        std::lock_guard lock(mutex_);
        call.place(open());
    }
    return call.answer();
}

} // namespace lumetra::python

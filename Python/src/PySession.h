// A session with a print service as Python holds it: logged in when made, logged out by
// close() (the package's context manager) or when Python lets it go. Its calls run without the
// GIL and one at a time.
#pragma once

#include "orbisend/ordering/PhotoPlan.h"
#include "orbisend/ordering/ServiceSession.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pybind11/pybind11.h>
#include <string>
#include <tuple>
#include <vector>

namespace lumetra::python {

namespace py = pybind11;

// path, product id (None: the first group's default), quantity, white borders, colour
// correction, variable width: a lumetra.Photo as the package hands it over.
using PhotoTuple =
    std::tuple<std::string, std::optional<long>, long, bool, bool, bool, long, double, double>;
std::vector<orbisend::PhotoChoice> PhotoChoicesFrom(const std::vector<PhotoTuple>& photos);

// name and value of each customer field, the account's user name, its password.
using CustomerTuple = std::tuple<std::map<std::string, std::string>, std::string, std::string>;
// number, expiry month, four-digit expiry year, name on the card.
using CardTuple = std::tuple<std::string, int, int, std::string>;

struct OrderRequest {
    std::vector<PhotoTuple> photos;
    CustomerTuple customer;
    std::optional<long> delivery;
    std::optional<std::string> promo;
    std::optional<CardTuple> card; // none: by invoice
    py::object progress;
    long retries = 12;
    long retryDelay = 10;
};

class PySession {
public:
    explicit PySession(orbisend::ConnectionOptions options);
    ~PySession();
    PySession(const PySession&) = delete;
    PySession& operator=(const PySession&) = delete;

    py::list services();
    py::dict catalogue();
    py::dict quote(const std::vector<PhotoTuple>& photos);
    py::dict order(const OrderRequest& request);
    void close();
    bool closed() const { return !session_; }

private:
    orbisend::ServiceSession& open() const;

    std::unique_ptr<orbisend::ServiceSession> session_;
    std::mutex mutex_;
};

} // namespace lumetra::python

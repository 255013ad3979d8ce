// lumetra.history(), lumetra.resume() and lumetra.cancel(): the orders placed from this
// computer, and finishing or cancelling one a stopped run left unfinished.
#pragma once

#include "orbisend/ordering/ServiceSession.h"

#include <optional>
#include <pybind11/pybind11.h>
#include <string>

namespace lumetra::python {

namespace py = pybind11;

py::list History();
py::dict Resume(const std::string& number, orbisend::ConnectionOptions options,
                std::optional<std::string> customerPassword, py::object progress, long retries,
                long retryDelay);
py::dict Cancel(const std::string& number, orbisend::ConnectionOptions options,
                std::optional<std::string> customerPassword);

} // namespace lumetra::python

// The order core's failures as the module's Python exceptions (lumetra.Error and the classes
// below it): no status code reaches Python, only what a script can act on.
#pragma once

#include "orbisend/ordering/OrderRun.h"

#include <pybind11/pybind11.h>
#include <string>

namespace lumetra::python {

namespace py = pybind11;

// Makes every orbisend::OrderFailure that leaves a bound function its Python exception.
void RegisterFailureTranslation();

// Raises the lumetra exception `className` ("Error", "Refused", ...) with `message` and the
// keyword arguments `details`. The GIL is held.
[[noreturn]] void Raise(const char* className, const std::string& message,
                        const py::dict& details = py::dict());

} // namespace lumetra::python

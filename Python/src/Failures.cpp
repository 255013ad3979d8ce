#include "Failures.h"

#include "orbisend/ordering/OrderFailure.h"

#include <exception>

namespace lumetra::python {

using orbisend::FailureKind;
using orbisend::OrderFailure;

namespace {

// The instance of the exception class, made by the Python side of the package.
py::object MakeError(const char* className, const std::string& message, const py::dict& details) {
    py::object type = py::module_::import("lumetra._errors").attr(className);
    return type(message, **details);
}

void RaiseFailure(const OrderFailure& failure) {
    py::dict details;
    const char* className = "Error";
    switch (failure.kind()) {
    case FailureKind::Photo:
        className = "PhotoError";
        details["path"] = failure.path();
        break;
    case FailureKind::Service:
        className = "ServiceError";
        details["status"] = failure.serviceStatus();
        break;
    case FailureKind::Refused:
        className = "Refused";
        details["status"] = failure.serviceStatus();
        break;
    case FailureKind::Network:
        className = "NetworkError";
        break;
    case FailureKind::Other:
        break;
    }
    Raise(className, failure.what(), details);
}

} // namespace

void Raise(const char* className, const std::string& message, const py::dict& details) {
    py::object error = MakeError(className, message, details);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

void RegisterFailureTranslation() {
    py::register_exception_translator([](std::exception_ptr pending) {
        try {
            if (pending)
                std::rethrow_exception(pending);
        } catch (const OrderFailure& failure) {
            try {
                RaiseFailure(failure);
            } catch (py::error_already_set& raised) {
                raised.restore();
            }
        }
    });
}

} // namespace lumetra::python

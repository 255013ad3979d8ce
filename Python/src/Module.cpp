// _lumetra: the compiled half of the lumetra package. The package's Python half gives the
// classes, the defaults from the environment and the documentation; this half runs the order
// core.
#include "Failures.h"
#include "HistoryCalls.h"
#include "PySession.h"
#include "lumetra/Platform.h"
#include "lumetra/Report.h"
#include "orbisend/ordering/SecretFile.h"

#include <pybind11/stl.h>

namespace py = pybind11;
using namespace lumetra::python;

namespace {

orbisend::ConnectionOptions Connection(const std::string& root, long oem, bool testServer,
                                       std::optional<long> service, const std::string& language,
                                       const std::string& account, const std::string& password) {
    orbisend::ConnectionOptions o;
    o.root = root;
    o.oemId = static_cast<lumetra::LONG>(oem);
    o.testServer = testServer;
    if (service)
        o.serviceId = static_cast<lumetra::LONG>(*service);
    o.language = language;
    o.account = account;
    o.password = password;
    o.userAgentSuffix = "lumetra-python";
    return o;
}

} // namespace

PYBIND11_MODULE(_lumetra, m) {
    m.doc() = "The order core of lumetra; use the lumetra package, not this module.";
    RegisterFailureTranslation();
    // The object model's error boxes have nobody to show them to: their text is in the
    // exception, and the diagnostic log keeps a line.
    lumetra::SetErrorBoxHandler(
        [](const std::string& text) { lumetra::AppendLogLine("service: " + text); });

    py::class_<PySession>(m, "Session")
        .def(py::init([](const std::string& root, long oem, bool testServer,
                         std::optional<long> service, const std::string& language,
                         const std::string& account, const std::string& password) {
                 return std::make_unique<PySession>(
                     Connection(root, oem, testServer, service, language, account, password));
             }),
             py::arg("root"), py::arg("oem"), py::arg("test_server"), py::arg("service"),
             py::arg("language"), py::arg("account"), py::arg("password"))
        .def("services", &PySession::services)
        .def("catalogue", &PySession::catalogue)
        .def("quote", &PySession::quote, py::arg("photos"))
        .def(
            "order",
            [](PySession& s, std::vector<PhotoTuple> photos, CustomerTuple customer,
               std::optional<long> delivery, std::optional<std::string> promo,
               std::optional<CardTuple> card, py::object progress, long retries, long retryDelay) {
                return s.order({std::move(photos), std::move(customer), delivery, std::move(promo),
                                std::move(card), std::move(progress), retries, retryDelay});
            },
            py::arg("photos"), py::arg("customer"), py::arg("delivery"), py::arg("promo"),
            py::arg("card"), py::arg("progress"), py::arg("retries"), py::arg("retry_delay"))
        .def("close", &PySession::close)
        .def_property_readonly("closed", &PySession::closed);

    m.def("history", &History);
    m.def(
        "resume",
        [](const std::string& number, const std::string& root, long oem, bool testServer,
           std::optional<long> service, const std::string& language, const std::string& account,
           const std::string& password, std::optional<std::string> customerPassword,
           py::object progress, long retries, long retryDelay) {
            return Resume(number,
                          Connection(root, oem, testServer, service, language, account, password),
                          std::move(customerPassword), std::move(progress), retries, retryDelay);
        },
        py::arg("number"), py::arg("root"), py::arg("oem"), py::arg("test_server"),
        py::arg("service"), py::arg("language"), py::arg("account"), py::arg("password"),
        py::arg("customer_password"), py::arg("progress"), py::arg("retries"),
        py::arg("retry_delay"));
    m.def(
        "cancel",
        [](const std::string& number, const std::string& root, long oem, bool testServer,
           std::optional<long> service, const std::string& language, const std::string& account,
           const std::string& password, std::optional<std::string> customerPassword) {
            return Cancel(number,
                          Connection(root, oem, testServer, service, language, account, password),
                          std::move(customerPassword));
        },
        py::arg("number"), py::arg("root"), py::arg("oem"), py::arg("test_server"),
        py::arg("service"), py::arg("language"), py::arg("account"), py::arg("password"),
        py::arg("customer_password"));
    m.def("read_secret_file", &orbisend::ReadSecretFile, py::arg("path"), py::arg("what"));
    m.def("set_ca_file", &lumetra::SetExtraCaFile, py::arg("path"));
}

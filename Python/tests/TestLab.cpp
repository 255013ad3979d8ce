// _lumetra_testlab: the demo lab in the test's own process, for the module's tests: started on
// a free port of 127.0.0.1, with faults to inject and the orders it holds to look at, and test
// photos written with libvips.
#include "lumetra/lab/DemoLab.h"

#include <chrono>
#include <memory>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <stdexcept>
#include <vips/vips.h>

namespace py = pybind11;
using namespace lumetra::lab;

namespace {

// Owns one vips image reference.
struct VipsImageRef {
    VipsImage* image = nullptr;
    ~VipsImageRef() {
        if (image)
            g_object_unref(image);
    }
};

void WritePhoto(const std::string& path, int width, int height) {
    py::gil_scoped_release released;
    VipsImageRef noise, colour, bytes;
    if (vips_gaussnoise(&noise.image, width, height, "mean", 128.0, "sigma", 40.0, nullptr) != 0)
        throw std::runtime_error(vips_error_buffer());
    VipsImage* bands[3] = {noise.image, noise.image, noise.image};
    if (vips_bandjoin(bands, &colour.image, 3, nullptr) != 0 ||
        vips_cast_uchar(colour.image, &bytes.image, nullptr) != 0 ||
        vips_jpegsave(bytes.image, path.c_str(), "Q", 92, nullptr) != 0)
        throw std::runtime_error(vips_error_buffer());
}

std::unique_ptr<DemoLab> StartLab(const std::string& dataFolder) {
    DemoLabOptions options;
    options.dataFolder = dataFolder;
    options.fastPasswordHashing = true;
    return std::make_unique<DemoLab>(options);
}

py::dict OrderOf(const StoredOrder& o) {
    return py::dict(py::arg("id") = o.id, py::arg("state") = o.state,
                    py::arg("items") = o.items.size(), py::arg("promo") = o.promoCode,
                    py::arg("card_verified") = o.cardVerified, py::arg("total") = o.total);
}

} // namespace

PYBIND11_MODULE(_lumetra_testlab, m) {
    if (VIPS_INIT("lumetra-python-tests") != 0)
        throw std::runtime_error("libvips does not start");
    m.def("write_photo", &WritePhoto, py::arg("path"), py::arg("width"), py::arg("height"));
    py::class_<DemoLab>(m, "Lab")
        .def(py::init(&StartLab), py::arg("data_folder"))
        .def_property_readonly("root_url", &DemoLab::rootUrl)
        .def_property_readonly("ca_file", &DemoLab::caFile)
        .def(
            "delay",
            [](DemoLab& lab, const std::string& script, int milliseconds, int times) {
                lab.faults().inject(script, Fault::wait(std::chrono::milliseconds(milliseconds)),
                                    times);
            },
            py::arg("script"), py::arg("milliseconds"), py::arg("times") = 1)
        .def(
            "fail",
            [](DemoLab& lab, const std::string& script, int httpStatus, int times) {
                lab.faults().inject(script, Fault::httpStatus(httpStatus), times);
            },
            py::arg("script"), py::arg("http_status"), py::arg("times") = 1)
        .def("orders",
             [](const DemoLab& lab) {
                 py::list list;
                 for (const StoredOrder& o : lab.store().orders())
                     list.append(OrderOf(o));
                 return list;
             })
        .def("uploads", [](const DemoLab& lab) { return lab.requests("Upload").size(); });
}

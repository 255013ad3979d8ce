#include "Interruptible.h"

namespace lumetra::python {

Interruptible::Interruptible(py::object progress) : progress_(std::move(progress)) {
}

Interruptible::~Interruptible() {
    // A Python error still kept goes without a word; its release needs the GIL, which the
    // owner holds whenever this goes.
    std::lock_guard lock(mutex_);
    error_.reset();
}

orbisend::RunControls Interruptible::controls(long retries, long secondsBetweenRetries) {
    orbisend::RunControls controls;
    controls.upload.retries = retries;
    controls.upload.secondsBetweenRetries = secondsBetweenRetries;
    controls.upload.stop = &stop_;
    controls.upload.whileWaiting = [this] { poll(); };
    if (!progress_.is_none())
        controls.upload.progress = [this](const orbisend::UploadProgress& p) { relay(p); };
    return controls;
}

void Interruptible::poll() {
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() != 0)
        fail();
}

void Interruptible::relay(const orbisend::UploadProgress& p) {
    if (stop_)
        return;
    py::gil_scoped_acquire gil;
    try {
        py::object type = py::module_::import("lumetra._types").attr("Progress");
        progress_(type(p.images, p.uploaded, p.sent, p.total, p.ended));
    } catch (py::error_already_set& error) {
        error.restore();
        fail();
    }
}

// Keeps the Python error now set, the first one only, and stops the run. The GIL is held.
void Interruptible::fail() {
    py::error_already_set error;
    std::lock_guard lock(mutex_);
    if (!error_)
        error_.emplace(std::move(error));
    stop_ = true;
}

void Interruptible::warn(const std::string& text) {
    std::lock_guard lock(mutex_);
    warnings_.push_back(text);
}

void Interruptible::finish(const std::function<void(py::object&)>& decorate) {
    std::vector<std::string> warnings;
    std::optional<py::error_already_set> error;
    {
        std::lock_guard lock(mutex_);
        warnings.swap(warnings_);
        error.swap(error_);
    }
    py::object warn = py::module_::import("warnings").attr("warn");
    for (const std::string& text : warnings)
        warn(text, py::module_::import("lumetra._errors").attr("HistoryWarning"), 2);
    if (!error)
        return;
    if (decorate) {
        py::object value = error->value();
        decorate(value);
    }
    throw std::move(*error);
}

} // namespace lumetra::python

// A long call of the module that runs without the GIL, so that other Python threads go on: it
// notices Ctrl-C (KeyboardInterrupt) and errors of the script's progress callback while it
// waits, stops the run at once when one comes, and raises it once the GIL is back.
#pragma once

#include "orbisend/ordering/OrderRun.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <pybind11/pybind11.h>
#include <string>
#include <vector>

namespace lumetra::python {

namespace py = pybind11;

class Interruptible {
public:
    // `progress` is the script's callable, or None.
    explicit Interruptible(py::object progress);
    ~Interruptible();
    Interruptible(const Interruptible&) = delete;
    Interruptible& operator=(const Interruptible&) = delete;

    // The controls of an order's run: its stop, the progress relayed to the script, and the
    // check for Ctrl-C while the run waits. A stop keeps the order unfinished, as the headless
    // client's first Ctrl-C does.
    orbisend::RunControls controls(long retries, long secondsBetweenRetries);
    // Runs Python's signal handlers now (the GIL is not held); a KeyboardInterrupt stops.
    void poll();
    // The history's warnings; safe from any thread.
    void warn(const std::string& text);

    bool stopped() const { return stop_.load(); }
    // With the GIL: issues the warnings, then raises what stopped the run, if anything did.
    // `decorate` may set attributes (the order's number) on the exception first.
    void finish(const std::function<void(py::object&)>& decorate = {});

private:
    void fail();
    void relay(const orbisend::UploadProgress& progress);

    py::object progress_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::optional<py::error_already_set> error_;
    std::vector<std::string> warnings_;
};

} // namespace lumetra::python

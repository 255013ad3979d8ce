// The progress of an upload as the terminal shows it: one line on standard error, drawn over
// and over while the upload runs.
#pragma once

#include "orbisend/ordering/UploadRun.h"

#include <cstdint>
#include <functional>
#include <string>

namespace lumetra::cli {

// "[#########.........]  45%  12.3/40.0 MB  3.1 MB/s  0:09 left"
std::string ProgressLine(std::uint64_t sent, std::uint64_t total, double seconds);

// Draws the line on standard error from the reports of an upload that starts now.
std::function<void(const orbisend::UploadProgress&)> TerminalProgress();

} // namespace lumetra::cli

#include "UploadProgressLine.h"

#include "lumetra/Text.h"
#include "orbisend/ordering/TransferFigures.h"

#include <chrono>
#include <iostream>

namespace lumetra::cli {

std::string ProgressLine(std::uint64_t sent, std::uint64_t total, double seconds) {
    constexpr int kWidth = 24;
    const orbisend::TransferFigures f = orbisend::ComputeTransferFigures(sent, total, seconds);
    int filled = static_cast<int>(f.share * kWidth);
    std::string left = "--:--";
    if (f.secondsLeft >= 0)
        left = Format("%ld:%02ld", static_cast<long>(f.secondsLeft / 60),
                      static_cast<long>(f.secondsLeft % 60));
    return Format("[%s%s] %3d%%  %.1f/%.1f MB  %.1f MB/s  %s left",
                  std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                  static_cast<int>(f.share * 100), sent / 1e6, total / 1e6, f.bytesPerSecond / 1e6,
                  left.c_str());
}

std::function<void(const orbisend::UploadProgress&)> TerminalProgress() {
    const auto start = std::chrono::steady_clock::now();
    return [start](const orbisend::UploadProgress& p) {
        if (p.ended) {
            std::cerr << "\n";
            return;
        }
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cerr << "\r" << ProgressLine(p.sent, p.total, seconds) << std::flush;
    };
}

} // namespace lumetra::cli

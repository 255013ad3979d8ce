/*
 * Fills the lab's address into catalogue texts and reads the wall clock in milliseconds.
 */
#include "LabContext.h"

namespace lumetra::lab::demo {

std::string LabContext::expand(const std::string& text) const {
    static constexpr std::string_view kLab = "{lab}";
    std::string out = text;
    for (std::size_t at = out.find(kLab); at != std::string::npos; at = out.find(kLab, at)) {
        std::string address = "http://" + hostPort();
        out.replace(at, kLab.size(), address);
        at += address.size();
    }
    return out;
}

std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace lumetra::lab::demo

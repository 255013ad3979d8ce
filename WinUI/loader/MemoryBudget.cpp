#include "loader/MemoryBudget.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace orbisend {

namespace {

constexpr std::string_view kField = "MemAvailable:";
constexpr std::uint64_t kKibibyte = 1024;

std::string_view TrimmedLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return text;
}

std::uint64_t FreePages() {
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

} // namespace

std::uint64_t MemoryBudgetFor(std::uint64_t availableBytes) {
    return std::clamp(availableBytes / 4, kMinimumMemoryBudget, kMaximumMemoryBudget);
}

std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo) {
    std::size_t at = 0;
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(kField))
            continue;
        std::string_view rest = TrimmedLeft(line.substr(kField.size()));
        std::uint64_t kib = 0;
        auto [next, error] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
        if (error != std::errc() || TrimmedLeft(rest.substr(next - rest.data())) != "kB")
            return std::nullopt;
        if (kib > UINT64_MAX / kKibibyte)
            return std::nullopt;
        return kib * kKibibyte;
    }
    return std::nullopt;
}

std::uint64_t AvailablePhysicalMemory() {
    std::ifstream file("/proc/meminfo");
    const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (auto available = ParseMemAvailable(text))
        return *available;
    return FreePages();
}

} // namespace orbisend

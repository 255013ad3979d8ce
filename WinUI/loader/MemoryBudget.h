// How much memory thumbnails may hold: a quarter of the physical memory that is
// available now, so that a machine under pressure still shows some, but never
// less than a floor that keeps a screenful of thumbnails resident, nor more than a ceiling.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orbisend {

inline constexpr std::uint64_t kMinimumMemoryBudget = 10 * 1024 * 1024;
// Thumbnails are a cache: past this, scrolling on only costs a decode again,
// while the memory would be the rest of the desktop's.
inline constexpr std::uint64_t kMaximumMemoryBudget = 1024 * 1024 * 1024;

// A quarter of `availableBytes`, from kMinimumMemoryBudget to kMaximumMemoryBudget.
std::uint64_t MemoryBudgetFor(std::uint64_t availableBytes);

// The "MemAvailable:" figure of a /proc/meminfo text, in bytes; none when the
// line is missing or unreadable (kernels before 3.14 do not have it).
std::optional<std::uint64_t> ParseMemAvailable(std::string_view meminfo);

// Available physical memory from /proc/meminfo, else the free pages the
// system reports.
std::uint64_t AvailablePhysicalMemory();

} // namespace orbisend

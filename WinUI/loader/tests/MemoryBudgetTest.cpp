#include "loader/MemoryBudget.h"

#include <gtest/gtest.h>

namespace orbisend {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

TEST(MemoryBudgetTest, AQuarterOfTheAvailableMemoryFromTenMebibytesToOneGibibyte) {
    struct Case {
        std::uint64_t available;
        std::uint64_t budget;
    } cases[] = {
        {0, 10 * kMiB},
        {8 * kMiB, 10 * kMiB},
        {40 * kMiB, 10 * kMiB},
        {40 * kMiB + 4, 10 * kMiB + 1},
        {2048 * kMiB, 512 * kMiB},
        {4096 * kMiB, 1024 * kMiB},
        {24 * 1024 * kMiB, 1024 * kMiB},
        {UINT64_MAX, 1024 * kMiB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(MemoryBudgetFor(c.available), c.budget);
    }
}

TEST(MemoryBudgetTest, ReadsMemAvailableFromTheKernelsText) {
    const char* meminfo = "MemTotal:       16318480 kB\n"
                          "MemFree:          512000 kB\n"
                          "MemAvailable:      8192 kB\n"
                          "Buffers:          123456 kB\n";
    EXPECT_EQ(ParseMemAvailable(meminfo), 8 * kMiB);
    EXPECT_EQ(MemoryBudgetFor(*ParseMemAvailable(meminfo)), 10 * kMiB);

    for (const char* broken :
         {"", "MemTotal: 100 kB\nMemFree: 50 kB\n", "MemAvailable: kB\n", "MemAvailable: 12 MB\n",
          "MemAvailable: 99999999999999999999 kB\n", "XMemAvailable: 12 kB\n"}) {
        SCOPED_TRACE(broken);
        EXPECT_EQ(ParseMemAvailable(broken), std::nullopt);
    }
}

TEST(MemoryBudgetTest, TheSystemReportsSomeAvailableMemory) {
    EXPECT_GT(AvailablePhysicalMemory(), 0u);
}

} // namespace
} // namespace orbisend

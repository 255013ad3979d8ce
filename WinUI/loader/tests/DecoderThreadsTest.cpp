#include "common/DecoderThreads.h"

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sched.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;

TEST(DecoderThreadsTest, OneACoreHalfOnBatteryNeverFewerThanTwo) {
    struct Case {
        int cores;
        bool onBattery;
        int threads;
    } cases[] = {
        {0, false, 2},   {1, false, 2}, {2, false, 2}, {3, false, 3},
        {15, false, 15}, {15, true, 7}, {4, true, 2},  {3, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cores << " cores, battery " << c.onBattery);
        EXPECT_EQ(DecoderThreadsFor(c.cores, c.onBattery), c.threads);
    }
}

// What taskset leaves the process is what it may use.
TEST(DecoderThreadsTest, CoresComeFromTheAffinityMask) {
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &saved)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int cores = UsableCores();
    const int threads = DecoderThreads();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(cores, 1);
    EXPECT_EQ(threads, kMinimumDecoderThreads);
    EXPECT_EQ(UsableCores(), CPU_COUNT(&saved));
}

// Power supplies as sysfs lists them: a folder each, with its type and
// status in files of one line.
TEST(DecoderThreadsTest, OnBatteryOnlyWhileABatteryDischarges) {
    struct Supply {
        const char* type;
        const char* status;          // nullptr: no status file
        const char* scope = nullptr; // nullptr: no scope file
    };
    struct Case {
        const char* name;
        std::vector<Supply> supplies;
        bool onBattery;
    } cases[] = {
        {"desktop, mains only", {{"Mains", nullptr}}, false},
        {"laptop unplugged", {{"Mains", nullptr}, {"Battery", "Discharging"}}, true},
        {"laptop charging", {{"Mains", nullptr}, {"Battery", "Charging"}}, false},
        {"laptop full", {{"Battery", "Full"}}, false},
        {"second battery discharging", {{"Battery", "Full"}, {"Battery", "Discharging"}}, true},
        {"a wireless mouse's battery is not the machine's",
         {{"Mains", nullptr}, {"Battery", "Discharging", "Device"}},
         false},
        {"the machine's own battery says so", {{"Battery", "Discharging", "System"}}, true},
        {"battery without a status", {{"Battery", nullptr}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        int index = 0;
        for (const Supply& supply : c.supplies) {
            const fs::path folder =
                fs::path(root.path().toStdString()) / ("supply" + std::to_string(index++));
            fs::create_directories(folder);
            std::ofstream(folder / "type") << supply.type << "\n";
            if (supply.status)
                std::ofstream(folder / "status") << supply.status << "\n";
            if (supply.scope)
                std::ofstream(folder / "scope") << supply.scope << "\n";
        }
        EXPECT_EQ(RunningOnBattery(root.path().toStdString()), c.onBattery);
    }
    EXPECT_FALSE(RunningOnBattery("/nonexistent/power_supply"));
}

} // namespace
} // namespace orbisend

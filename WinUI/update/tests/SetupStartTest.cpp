#include "update/SetupStart.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;

class SetupStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("setup-start-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // A set-up script that writes `mark`, open for reading.
    int Script(const fs::path& mark, mode_t mode) {
        const fs::path file = folder_ / "setup";
        std::ofstream(file) << "#!/bin/sh\necho ran > '" << mark.string() << "'\n";
        ::chmod(file.c_str(), mode);
        return ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }

    static bool WaitFor(const fs::path& file) {
        for (int i = 0; i < 100 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return fs::exists(file);
    }

    fs::path folder_;
};

// What runs is the file that was opened: its name may be gone, or stand for
// another file by then.
TEST_F(SetupStartTest, RunsTheOpenedFileWhateverBecameOfItsName) {
    const fs::path mark = folder_ / "mark";
    const int fd = Script(mark, 0700);
    ASSERT_GE(fd, 0);
    fs::remove(folder_ / "setup");
    std::ofstream(folder_ / "setup") << "#!/bin/sh\necho swapped > '" << mark.string() << "'\n";
    ::chmod((folder_ / "setup").c_str(), 0700);
    EXPECT_EQ(StartSetupFromFile(fd), 0);
    ::close(fd);
    // The opened copy reads its file through its descriptor: its name goes.
    fs::remove(folder_ / "setup");
    ASSERT_TRUE(WaitFor(mark));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream in(mark);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "ran");
}

TEST_F(SetupStartTest, TellsWhyItCouldNotStart) {
    const int fd = Script(folder_ / "mark", 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(StartSetupFromFile(fd), EACCES);
    ::close(fd);
    EXPECT_EQ(StartSetupFromFile(-1), EBADF);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(folder_ / "mark"));
}

} // namespace
} // namespace orbisend

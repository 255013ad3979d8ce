// Print-file folders that a killed run left go at the next start; a live run's stay.
#include "orbisend/ordering/StalePrintFolders.h"

#include "orbisend/ordering/PrintFolderLock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace orbisend {
namespace {

class StalePrintFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("stale-print-folders-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path folder(const std::string& name) {
        fs::path path = root_ / name;
        fs::create_directories(path);
        std::ofstream(path / "{0F0E}.Tmp.Jpg") << "print file";
        return path;
    }

    // A run that marked its folder and was killed before its own clean-up.
    void killedOwner(const fs::path& path) {
        pid_t child = ::fork();
        if (child == 0) {
            PrintFolderLock lock(path.string());
            ::_exit(lock.held() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_EQ(WEXITSTATUS(status), 0);
    }

    fs::path root_;
};

TEST_F(StalePrintFoldersTest, OnlyFoldersNoLiveRunOwnsGo) {
    const fs::path killed = folder("lumetra-killed");
    killedOwner(killed);
    const fs::path live = folder("lumetra-live");
    PrintFolderLock liveLock(live.string());
    ASSERT_TRUE(liveLock.held());
    const fs::path unmarked = folder("lumetra-unmarked");
    const fs::path other = folder("other-program");
    killedOwner(other);

    EXPECT_EQ(RemoveStalePrintFolders(root_), 1u);
    EXPECT_FALSE(fs::exists(killed));
    EXPECT_TRUE(fs::exists(live / "{0F0E}.Tmp.Jpg"));
    EXPECT_TRUE(fs::exists(unmarked)) << "an earlier version's run may still use it";
    EXPECT_TRUE(fs::exists(other));

    // An unmarked folder nothing changed in for long enough was left by a run long gone.
    EXPECT_EQ(RemoveStalePrintFolders(root_, std::chrono::hours(0)), 1u);
    EXPECT_FALSE(fs::exists(unmarked));
    EXPECT_TRUE(fs::exists(live));
}

} // namespace
} // namespace orbisend

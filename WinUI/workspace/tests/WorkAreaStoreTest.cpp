// The work area's state file: what one run writes, the next reads back
// whole; a write that dies midway leaves the previous state; a file that
// cannot be read gives nothing to restore, never a failed start.
#include "WorkAreaStore.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbisend;
namespace fs = std::filesystem;

namespace {

class WorkAreaStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/WorkAreaStoreTest-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::vector<SavedItem> Items(int count) {
        std::vector<SavedItem> items;
        for (int i = 0; i < count; ++i) {
            SavedItem item;
            item.path = "/photos/p" + std::to_string(i) + ".jpg";
            item.productId = 101 + i % 3;
            item.quantity = static_cast<std::uint32_t>(1 + i);
            item.colorCorrection = i % 2 == 0;
            item.whiteBorders = i % 3 == 0;
            item.useVariableWidth = i % 4 == 0;
            items.push_back(item);
        }
        return items;
    }

    fs::path folder_;
};

TEST_F(WorkAreaStoreTest, WhatIsWrittenComesBackInOrder) {
    std::vector<SavedItem> items = Items(3);
    // A working copy of a card's photo, a crop moved by the bars, and a
    // name that is not UTF-8 (old cards have them).
    items[1].path = (folder_ / "{A}.jpg").string();
    items[1].originalPath = "/media/card/DCIM/IMG_0001.JPG";
    items[2].cropMoved = true;
    items[2].clip = {0, 250, 4000, 2950};
    items[0].path = "/photos/bad\xff\xfename.jpg";
    {
        WorkAreaStore store(folder_);
        ASSERT_TRUE(store.IsOpen()) << store.Error();
        ASSERT_TRUE(store.Save(Items(5))) << store.Error();
        ASSERT_TRUE(store.Save(items)) << store.Error();
    }
    EXPECT_EQ(WorkAreaStore::Load(folder_), items);
    struct stat st {};
    ASSERT_EQ(::stat((folder_ / WorkAreaStore::kFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(WorkAreaStoreTest, ReadableWhileTheWriterStillHasItOpen) {
    WorkAreaStore store(folder_);
    ASSERT_TRUE(store.Save(Items(4)));
    EXPECT_EQ(WorkAreaStore::Load(folder_), Items(4));
    ASSERT_TRUE(store.Save({}));
    EXPECT_TRUE(WorkAreaStore::Load(folder_).empty());
}

// A process killed while it writes: the state before that write stays whole.
TEST_F(WorkAreaStoreTest, AKilledWriterLeavesTheLastWholeState) {
    {
        WorkAreaStore store(folder_);
        ASSERT_TRUE(store.Save(Items(2)));
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WorkAreaStore store(folder_);
        for (int round = 0;; ++round)
            store.Save(Items(200 + round % 50));
    }
    ::usleep(300 * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::vector<SavedItem> read = WorkAreaStore::Load(folder_);
    ASSERT_GE(read.size(), 200u);
    EXPECT_EQ(read, Items(static_cast<int>(read.size())));
}

TEST_F(WorkAreaStoreTest, NothingToRestoreFromWhatCannotBeRead) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const std::vector<Case> cases = {
        {"no file", [](const fs::path&) {}},
        {"not a database",
         [](const fs::path& file) { std::ofstream(file) << "no database at all"; }},
        {"a newer version",
         [](const fs::path& file) {
             sqlite3* db = nullptr;
             sqlite3_open(file.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE items (x); PRAGMA user_version = 7", nullptr, nullptr,
                          nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder_ / WorkAreaStore::kFileName;
        fs::remove(file);
        c.make(file);
        EXPECT_TRUE(WorkAreaStore::Load(folder_).empty());
    }
    EXPECT_TRUE(WorkAreaStore::Load({}).empty());
}

} // namespace

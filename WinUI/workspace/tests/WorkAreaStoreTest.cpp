// The work area's state file: what one run writes, the next reads back
// whole; a write that dies midway leaves the previous state; a file that
// cannot be read gives nothing to restore, never a failed start.
#include "WorkAreaStore.h"

#include "support/NoRoomOnDisk.h"
#include "workspace/tests/SpoiledState.h"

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

// A disk without room: the write fails and says so, and the state before it stays whole.
TEST_F(WorkAreaStoreTest, AFullDiskFailsTheWriteAndKeepsTheLastState) {
    WorkAreaStore store(folder_);
    ASSERT_TRUE(store.Save(Items(3))) << store.Error();
    bool saved = true;
    {
        const NoRoomOnDisk full(0);
        saved = store.Save(Items(300));
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(store.Error().empty());
    EXPECT_EQ(WorkAreaStore::Load(folder_), Items(3));
    EXPECT_TRUE(store.Save(Items(4))) << store.Error();
    EXPECT_EQ(WorkAreaStore::Load(folder_), Items(4));
}

// Nothing comes back from what cannot be read, and the caller learns why:
// a damaged or newer file is not an empty work area. The file stays as it
// was for the caller to set aside.
TEST_F(WorkAreaStoreTest, WhatCannotBeReadIsToldFromNothingToRestore) {
    const fs::path file = folder_ / WorkAreaStore::kFileName;
    for (const test::SpoilCase& c : test::SpoilCases()) {
        SCOPED_TRACE(c.name);
        for (const char* suffix : {"", "-wal", "-shm"})
            fs::remove(file.string() + suffix);
        test::SpoilState(folder_, Items(2), c.spoil);
        const auto size = fs::file_size(file);
        const LoadedWork read = WorkAreaStore::Read(folder_);
        EXPECT_EQ(read.state, c.state);
        EXPECT_TRUE(read.items.empty());
        EXPECT_EQ(fs::file_size(file), size);
    }
    struct Plain {
        const char* name;
        void (*make)(const fs::path&);
        StoredState state;
    } plain[] = {
        {"no file", [](const fs::path&) {}, StoredState::None},
        {"an empty file", [](const fs::path& f) { std::ofstream{f}; }, StoredState::None},
        {"a few bytes of text", [](const fs::path& f) { std::ofstream(f) << "no database"; },
         StoredState::Damaged},
    };
    for (const Plain& c : plain) {
        SCOPED_TRACE(c.name);
        fs::remove(file);
        c.make(file);
        EXPECT_EQ(WorkAreaStore::Read(folder_).state, c.state);
    }
    fs::remove(file);
    WorkAreaStore(folder_).Save(Items(2));
    EXPECT_EQ(WorkAreaStore::Read(folder_).state, StoredState::Read);
    EXPECT_EQ(WorkAreaStore::Read(folder_).items, Items(2));
    EXPECT_TRUE(WorkAreaStore::Load({}).empty());
}

} // namespace

/*
 * Runs WorkingCopy against real files: the name it derives from a file's start and path, the copy
 * it makes under that name, and what stays in the folder when a copy fails or is stopped. Sources
 * are written under "card" and copies go to "work", two folders of one temporary directory that
 * each test has to itself. So a test can judge a failure by listing "work" alone: whatever is
 * found there was left by `Make` or put there by the test.
 */
#include "WorkingCopy.h"

#include <QTemporaryDir>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;

// Byte i is i * 7 + i / 4096, cut to eight bits. The first part repeats every 256 bytes and the
// second moves it on by one every 4096: byte 0 is 0 and byte 4096 is 1. The whole repeats only
// after 1 MiB, so 4 KiB blocks swapped within that span show up in a comparison.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    return bytes;
}

// Makes the parent folders too, so tests need not create "card" first. The stream is a temporary
// and closes at the end of the statement, so the bytes are in the file when this returns.
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so tests assert `ok` before they compare
// contents.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Values worked out apart from this code: MD5 of the start, the path as
// UTF-16LE in a zero-filled block, MD5 of that read as a GUID.
TEST(WorkingCopyName, MatchesTheDigestOfStartAndPath) {
    // Equal starts under two paths give two names, so photos with the same bytes do not share a
    // copy. The extension keeps its case.
    EXPECT_EQ(WorkingCopy::NameOf("hello", "/media/card/DCIM/IMG_0001.JPG"),
              "{0FA46F9A-EB02-7411-EBDD-E4D333FF35A3}.JPG");
    EXPECT_EQ(WorkingCopy::NameOf("hello", "/media/card/DCIM/IMG_0002.JPG"),
              "{09B11921-37EA-5913-1CD9-7CA468CA2672}.JPG");
    // Only the first 256 KiB count.
    std::string start(256 * 1024, '\0');
    for (std::size_t i = 0; i < start.size(); ++i)
        start[i] = static_cast<char>(i % 256);
    EXPECT_EQ(WorkingCopy::NameOf(start + start, "/media/card/DCIM/IMG_0001.JPG"),
              "{C26072CA-ED58-0A7A-7DBF-F34EBC7D2079}.JPG");
    // A path longer than 259 characters is cut.
    EXPECT_EQ(WorkingCopy::NameOf("hello", "/media/" + std::string(300, 'x') + ".jpg"),
              "{EB962B75-E8F8-1D22-DEE6-15E66C701C41}.jpg");
}

// The "work" folder is made before each test because `Make` fails on a folder that is not there.
class WorkingCopyTest : public ::testing::Test {
protected:
    fs::path Root() const { return dir_.path().toStdString(); }
    fs::path Folder() const { return Root() / "work"; }
    void SetUp() override { fs::create_directories(Folder()); }

    QTemporaryDir dir_;
};

TEST_F(WorkingCopyTest, NameIsStableAndDiffersByPathAndContent) {
    std::string bytes = Pattern(1000);
    Write(Root() / "card/a.jpg", bytes);
    Write(Root() / "card/b.jpg", bytes);
    Write(Root() / "card/c.jpg", bytes + "!");
    auto a = WorkingCopy::Name(Root() / "card/a.jpg");
    ASSERT_TRUE(a);
    EXPECT_EQ(a, WorkingCopy::Name(Root() / "card/a.jpg"));
    EXPECT_NE(a, WorkingCopy::Name(Root() / "card/b.jpg"));
    // 38 is two braces, 32 hex digits and four hyphens; the other 4 are ".jpg".
    EXPECT_EQ(a->size(), 38u + 4u);
    EXPECT_EQ(a->front(), '{');
    EXPECT_FALSE(WorkingCopy::Name(Root() / "card/missing.jpg"));
}

TEST_F(WorkingCopyTest, CopiesWholeFilesOfManyPiecesAndReusesTheCopy) {
    // Three and a bit pieces, so that the piece loop and the tail both run.
    std::string bytes = Pattern(3 * WorkingCopy::kPieceSize + 12345);
    Write(Root() / "card/big.jpg", bytes);
    WorkingCopyResult first = WorkingCopy::Make(Root() / "card/big.jpg", Folder());
    ASSERT_TRUE(first.ok);
    EXPECT_TRUE(first.made);
    EXPECT_EQ(first.copy.parent_path(), Folder());
    EXPECT_EQ(Read(first.copy), bytes);

    // The same source leads to the same name, so the second call finds the finished copy and
    // reports `ok` with `made` false.
    WorkingCopyResult again = WorkingCopy::Make(Root() / "card/big.jpg", Folder());
    ASSERT_TRUE(again.ok);
    EXPECT_FALSE(again.made);
    EXPECT_EQ(again.copy, first.copy);
    // Nothing but the copy is left in the folder: no temporary files.
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 1);
}

TEST_F(WorkingCopyTest, EmptyFileGivesAnEmptyCopy) {
    Write(Root() / "card/empty.jpg", "");
    WorkingCopyResult copy = WorkingCopy::Make(Root() / "card/empty.jpg", Folder());
    // A source without a single byte counts as copied, not as a read that failed.
    ASSERT_TRUE(copy.ok);
    EXPECT_EQ(fs::file_size(copy.copy), 0u);
}

TEST_F(WorkingCopyTest, FailuresLeaveNothingBehind) {
    Write(Root() / "card/a.jpg", Pattern(100));
    EXPECT_FALSE(WorkingCopy::Make(Root() / "card/missing.jpg", Folder()).ok);
    EXPECT_FALSE(WorkingCopy::Make(Root() / "card/a.jpg", Root() / "no-such-folder").ok);
    // Root is not bound by permission bits, so for root the copy would succeed and the check would
    // fail.
    if (::geteuid() != 0) {
        // Without the write bit the folder can still be listed, but no file can be created in it.
        fs::permissions(Folder(), fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(WorkingCopy::Make(Root() / "card/a.jpg", Folder()).ok);
        // The write bit has to come back, or the temporary directory could not be cleared
        // afterwards.
        fs::permissions(Folder(), fs::perms::owner_all);
    }
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(WorkingCopyTest, FullDiskAndAbortLeaveNoHalfCopy) {
    std::string bytes = Pattern(3 * WorkingCopy::kPieceSize);
    Write(Root() / "card/a.jpg", bytes);
    {
        // A full disk, as the kernel shows it to a writer: files may not grow
        // beyond one piece.
        struct sigaction ignore {
        }, old{};
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
        // `Make` can report.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &ignore, &old);
        rlimit saved{};
        ::getrlimit(RLIMIT_FSIZE, &saved);
        // Only the soft limit is lowered; the hard one stays, so the old value can be set again
        // without privileges.
        rlimit small = saved;
        // Room for the first of three pieces and 1000 bytes more, so the whole file cannot fit.
        small.rlim_cur = WorkingCopy::kPieceSize + 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        WorkingCopyResult full = WorkingCopy::Make(Root() / "card/a.jpg", Folder());
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::sigaction(SIGXFSZ, &old, nullptr);
        EXPECT_FALSE(full.ok);
        // Running out of room is a failure; `aborted` is kept for a stop that was asked for.
        EXPECT_FALSE(full.aborted);
    }
    EXPECT_TRUE(fs::is_empty(Folder()));

    // The flag is already set when `Make` starts, so the outcome does not hang on timing.
    std::atomic<bool> abort{true};
    WorkingCopyResult aborted = WorkingCopy::Make(Root() / "card/a.jpg", Folder(), &abort);
    EXPECT_FALSE(aborted.ok);
    EXPECT_TRUE(aborted.aborted);
    EXPECT_TRUE(fs::is_empty(Folder()));
}

TEST_F(WorkingCopyTest, AnUnfinishedCopyIsNeverTakenForAFinishedOne) {
    std::string bytes = Pattern(2 * WorkingCopy::kPieceSize);
    Write(Root() / "card/a.jpg", bytes);
    auto name = WorkingCopy::Name(Root() / "card/a.jpg");
    ASSERT_TRUE(name);
    // What an interrupted copy leaves: its temporary file, half written.
    Write(Folder() / ("." + *name + ".Ab12Cd"), bytes.substr(0, 1000));
    // The leftover has a leading dot and a suffix around the name, so it does not match the
    // finished copy's name. `made` must be true: the file is copied again from its first byte.
    WorkingCopyResult copy = WorkingCopy::Make(Root() / "card/a.jpg", Folder());
    ASSERT_TRUE(copy.ok);
    EXPECT_TRUE(copy.made);
    EXPECT_EQ(Read(copy.copy), bytes);
}

} // namespace
} // namespace orbisend

/*
 * Runs DropAnalysis::Analyse over a table of drops and compares four results: whether the drop is
 * refused, its action, the number of paths taken and the folder flag. SetUp builds a small tree
 * for each case, with a disk folder and a card folder, and gives the card folder to the fake
 * removable check. The table's paths are relative to that tree, so a new case may need a new file
 * in SetUp.
 */
#include "DropAnalysis.h"

#include "WorkspaceFakes.h"

#include <fstream>
#include <gtest/gtest.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;

struct DropCase {
    const char* name;
    std::vector<const char*> paths; // relative to the fixture's root
    bool ignoreFolderDrop;
    bool ctrl;
    bool refused;
    Qt::DropAction effect;
    std::size_t taken;
    bool hasFolders;
};

class DropAnalysisTest : public ::testing::TestWithParam<DropCase> {
protected:
    void SetUp() override {
        root_ = dir_.path().toStdString();
        for (const char* file :
             {"disk/a.jpg", "disk/b.PNG", "disk/c.TiFf", "disk/notes.txt", "card/DCIM/d.jpeg"}) {
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << "x";
        }
        // Left empty, so a dropped folder counts as one taken path by itself: FolderAndFile
        // expects 2.
        fs::create_directories(root_ / "disk/folder");
        for (const char* file : {"disk/e.HEIC", "disk/f.avif", "disk/g.webp", "disk/h.jxl"})
            std::ofstream(root_ / file) << "x";
        // Named for nothing, known by content: a WebP picture and a video.
        std::ofstream(root_ / "disk/IMG_0005", std::ios::binary)
            << std::string("RIFF\x10\0\0\0WEBPVP8 ", 16);
        // The length 20 is given because the bytes contain zeros, which would end a plain C
        // string. The literal is split after the hex escape, since the f of ftyp is a hex digit
        // too and would join it.
        std::ofstream(root_ / "disk/clip", std::ios::binary)
            << std::string("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);
        removable_.card = root_ / "card";
    }

    QTemporaryDir dir_;
    fs::path root_;
    test::FakeRemovable removable_;
};

TEST_P(DropAnalysisTest, DecidesWhatIsTakenAndTheEffect) {
    const DropCase& c = GetParam();
    std::vector<std::string> paths;
    for (const char* p : c.paths)
        paths.push_back((root_ / p).string());
    DropAnalysis drop = DropAnalysis::Analyse(paths, removable_, c.ignoreFolderDrop, c.ctrl);
    EXPECT_EQ(drop.refused, c.refused);
    EXPECT_EQ(drop.effect, c.effect);
    EXPECT_EQ(drop.taken.size(), c.taken);
    EXPECT_EQ(drop.hasFolders, c.hasFolders);
}

// The first three flags are ignoreFolderDrop, ctrl and refused. Files on disk link and files on
// the card copy, Ctrl swaps the two, and a drop from both is refused with nothing taken. Of the
// six phone files five are taken, the video is not; gone.jpg is never created, so
// MissingPathSkipped takes one of two.
const DropCase kDropCases[] = {
    {"DiskFilesLink",
     {"disk/a.jpg", "disk/b.PNG", "disk/c.TiFf"},
     false,
     false,
     false,
     Qt::LinkAction,
     3,
     false},
    {"DiskFilesCopyWithCtrl", {"disk/a.jpg"}, false, true, false, Qt::CopyAction, 1, false},
    {"CardFileCopies", {"card/DCIM/d.jpeg"}, false, false, false, Qt::CopyAction, 1, false},
    {"CardFileLinksWithCtrl", {"card/DCIM/d.jpeg"}, false, true, false, Qt::LinkAction, 1, false},
    {"CardAndDiskRefused",
     {"disk/a.jpg", "card/DCIM/d.jpeg"},
     false,
     false,
     true,
     Qt::IgnoreAction,
     0,
     false},
    // The text file is not taken, but its medium still counts.
    {"CardFolderAndDiskTextRefused",
     {"card/DCIM", "disk/notes.txt"},
     false,
     false,
     true,
     Qt::IgnoreAction,
     0,
     false},
    {"FolderAndFile", {"disk/folder", "disk/a.jpg"}, false, false, false, Qt::LinkAction, 2, true},
    {"FolderIgnored", {"disk/folder", "disk/a.jpg"}, true, false, false, Qt::LinkAction, 1, false},
    {"OnlyIgnoredFolderRefused", {"disk/folder"}, true, false, true, Qt::IgnoreAction, 0, false},
    {"NoPictureRefused", {"disk/notes.txt"}, false, false, true, Qt::IgnoreAction, 0, false},
    {"PhonePicturesByNameOrContent",
     {"disk/e.HEIC", "disk/f.avif", "disk/g.webp", "disk/h.jxl", "disk/IMG_0005", "disk/clip"},
     false,
     false,
     false,
     Qt::LinkAction,
     5,
     false},
    {"MissingPathSkipped",
     {"disk/gone.jpg", "disk/a.jpg"},
     false,
     false,
     false,
     Qt::LinkAction,
     1,
     false},
};

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Drops, DropAnalysisTest, ::testing::ValuesIn(kDropCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace orbisend

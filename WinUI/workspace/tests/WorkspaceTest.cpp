// Adding, duplicating and removing items against the demo lab's catalogue on
// 127.0.0.1, with generated pictures and answers given by the test.
#include "CWorkspace.h"
#include "LabConnection.h"
#include "WorkspaceFakes.h"
#include "settings/AppSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;
using lumetra::ComPtr;
using namespace lumetra::net;
using test::FakePrompts;
using test::WritePicture;

// Ids from the demo lab's catalogue. The tests below expect 101 to be named "Print 10 x 15 cm" and
// 301 to be in the group "Panoramas".
constexpr std::int32_t kTenByFifteen = 101;
constexpr std::int32_t kPanorama = 301;

// The file the item's picture is read from: the working copy for a copied card photo, the user's
// own file for a linked one.
std::string PathName(const ItemInfo* item) {
    std::string path;
    item->image->get_PathName(&path);
    return path;
}

// Counts every entry, hidden ones too, so a temporary file left by a copy would be noticed.
std::size_t FilesIn(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// The lab and the logged-in connection are shared by the whole suite, while folders, settings,
// prompts and the workspace are new for each test. `workspace_` is declared last and so destroyed
// first, while the settings, prompts and removable check it was given pointers to still exist.
// Keep it last when adding members.
class WorkspaceTest : public ::testing::Test {
protected:
    // Runs once before the first test. A login that yields no connection is not reported here but
    // by the assertion in `SetUp`, which then stops each test.
    static void SetUpTestSuite() {
        labDir_ = new QTemporaryDir;
        lumetra::lab::DemoLabOptions options;
        options.dataFolder = labDir_->path().toStdString() + "/lab";
        lab_ = new lumetra::lab::DemoLab(options);
        connection_ = new ComPtr<ILumetraConnection>(test::LoggedInConnection(*lab_));
    }
    // Undone in reverse: log out while the lab still runs, release the connection, then the lab,
    // and last the folder its data lies in.
    static void TearDownTestSuite() {
        if (connection_ && *connection_)
            (*connection_)->Logout();
        delete connection_;
        delete lab_;
        delete labDir_;
    }

    void SetUp() override {
        ASSERT_TRUE(connection_ && *connection_);
        root_ = dir_.path().toStdString();
        fs::create_directories(Work());
        // From here on a path counts as removable media by lying under "card"; no real device is
        // involved.
        removable_.card = root_ / "card";
        defaults_.defaultProductID = kTenByFifteen;
        defaults_.defaultQuantity = 2;
        workspace_ = std::make_unique<CWorkspace>(&defaults_, Work(), &prompts_, &removable_);
        workspace_->SetConnection(connection_->Get());
    }
    void TearDown() override { EXPECT_EQ(prompts_.busy, 0) << "busy begun and ended in pairs"; }

    fs::path Work() const { return root_ / "work"; }
    // Returns the full path, or an empty string if the picture could not be saved. The file format
    // follows the extension in `name`.
    std::string Picture(const std::string& name, int width = 120, int height = 90,
                        int orientation = 0) {
        return WritePicture(root_ / name, width, height, orientation);
    }
    // Returns the number of items added, with the work done by then. Tests that must act in the
    // middle of an add use `StartDrop` instead.
    int Drop(const std::vector<std::string>& paths, Qt::KeyboardModifiers modifiers = {}) {
        return workspace_->Drop(paths, modifiers);
    }
    ItemInfo* Item(int row) const { return workspace_->Model()->At(row); }
    // Names in row order, so comparing the list checks the order as well as the contents.
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int row = 0; row < workspace_->Model()->rowCount(); ++row)
            names.push_back(Item(row)->file.displayName);
        return names;
    }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (int row = 0; row < workspace_->Model()->rowCount(); ++row)
            if (workspace_->Selection()->isRowSelected(row))
                rows.push_back(row);
        return rows;
    }

    static QTemporaryDir* labDir_;
    static lumetra::lab::DemoLab* lab_;
    static ComPtr<ILumetraConnection>* connection_;

    QTemporaryDir dir_;
    fs::path root_;
    AppSettings defaults_;
    FakePrompts prompts_;
    test::FakeRemovable removable_;
    std::unique_ptr<CWorkspace> workspace_;
};

QTemporaryDir* WorkspaceTest::labDir_ = nullptr;
lumetra::lab::DemoLab* WorkspaceTest::lab_ = nullptr;
ComPtr<ILumetraConnection>* WorkspaceTest::connection_ = nullptr;

using Names = std::vector<std::string>;

TEST_F(WorkspaceTest, FolderDropFollowsTheAnswerToTheFolderQuestion) {
    std::string top = Picture("disk/top.jpg");
    Picture("disk/album/1.jpg");
    Picture("disk/album/2.png");
    Picture("disk/album/sub/3.jpg");
    std::ofstream(root_ / "disk/album/notes.txt") << "not a picture";
    // Hidden files and folders stay out, as in the folder browser: a card
    // written by a Mac holds a "._" companion for every photo.
    std::ofstream(root_ / "disk/album/._1.jpg") << "resource fork";
    Picture("disk/album/.thumbnails/4.jpg");
    // The folder is given before the loose file, and the expected lists keep that order: album
    // pictures first, "top.jpg" last.
    std::vector<std::string> drop = {(root_ / "disk/album").string(), top};

    // "No" leaves out the folder but keeps the loose file, while "cancel" gives up the whole drop,
    // "top.jpg" included. Alt adds the sub-folder's "3.jpg", yet "4.jpg" stays out even then
    // because its folder is hidden.
    struct Case {
        const char* name;
        PromptAnswer answer;
        Qt::KeyboardModifiers modifiers;
        Names added;
    } cases[] = {
        {"yes", PromptAnswer::Yes, {}, {"1.jpg", "2.png", "top.jpg"}},
        {"yes with sub-folders",
         PromptAnswer::Yes,
         Qt::AltModifier,
         {"1.jpg", "2.png", "3.jpg", "top.jpg"}},
        {"no", PromptAnswer::No, {}, {"top.jpg"}},
        {"cancel", PromptAnswer::Cancel, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is emptied first, or the same files would raise the duplicate question in the
        // next case.
        workspace_->RemoveAllWithoutQuestion();
        prompts_.asked.clear();
        // The false means "do not remember", so the folder question comes up again in each case.
        prompts_.folderAnswer = {c.answer, false};
        EXPECT_EQ(Drop(drop, c.modifiers), static_cast<int>(c.added.size()));
        EXPECT_EQ(Listed(), c.added);
        EXPECT_EQ(prompts_.asked, Names{"folders"});
        EXPECT_FALSE(workspace_->IgnoreFolderDrop());
    }
    // Links, not copies: the user's own files, nothing in the working folder.
    EXPECT_TRUE(fs::is_empty(Work()));
}

TEST_F(WorkspaceTest, RememberedFolderAnswerSetsIgnoreFolderDrop) {
    std::string top = Picture("disk/top.jpg");
    Picture("disk/album/1.jpg");
    std::vector<std::string> drop = {(root_ / "disk/album").string(), top};
    QSignalSpy changed(workspace_.get(), &CWorkspace::IgnoreFolderDropChanged);

    // The true asks to remember the answer. "No" remembered means that folders are ignored from
    // now on.
    prompts_.folderAnswer = {PromptAnswer::No, true};
    EXPECT_EQ(Drop(drop), 1);
    EXPECT_TRUE(workspace_->IgnoreFolderDrop());
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().front().toBool(), true);
    // From now on folders are left out without a question.
    EXPECT_EQ(workspace_->AnalyseDrop({(root_ / "disk/album").string()}, false).refused, true);
    prompts_.asked.clear();
    workspace_->RemoveAllWithoutQuestion();
    // The folder is left out silently, but the loose file beside it still comes in.
    EXPECT_EQ(Drop(drop), 1);
    EXPECT_TRUE(prompts_.asked.empty());

    // This is the second change signal. The "yes" remembered next leaves the setting at false, so
    // the count checked at the end stays at 2.
    workspace_->SetIgnoreFolderDrop(false);
    prompts_.folderAnswer = {PromptAnswer::Yes, true};
    workspace_->RemoveAllWithoutQuestion();
    EXPECT_EQ(Drop(drop), 2);
    EXPECT_FALSE(workspace_->IgnoreFolderDrop());
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(WorkspaceTest, MixedMediaDropIsRefused) {
    std::string disk = Picture("disk/a.jpg");
    std::string card = Picture("card/DCIM/b.jpg");
    // Refused while still being dragged, and again below when dropped all the same. In neither
    // case is a question asked.
    EXPECT_EQ(workspace_->AnalyseDrop({disk, card}, false).effect, Qt::IgnoreAction);
    EXPECT_EQ(Drop({disk, card}), 0);
    EXPECT_EQ(workspace_->Count(), 0u);
    EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(WorkspaceTest, CardFileDroppedTwiceSharesOneWorkingCopy) {
    std::string card = Picture("card/DCIM/IMG_0001.JPG");
    ASSERT_EQ(Drop({card}), 1);
    ItemInfo* first = Item(0);
    // False marks an item that reads a working copy; its display name is still the one from the
    // card.
    EXPECT_FALSE(first->isOriginal);
    EXPECT_EQ(fs::path(PathName(first)).parent_path(), Work());
    EXPECT_EQ(first->file.displayName, "IMG_0001.JPG");
    EXPECT_EQ(FilesIn(Work()), 1u);
    EXPECT_FALSE(workspace_->Model()
                     ->data(workspace_->Model()->index(0, 0), CItemListModel::IsOriginalRole)
                     .toBool());

    // Yes: a second item on the same copy.
    prompts_.duplicateAnswer = PromptAnswer::Yes;
    ASSERT_EQ(Drop({card}), 1);
    // The question names the card's path, although the item in the list reads from the working
    // folder: a duplicate is recognised by where the photo came from.
    EXPECT_EQ(prompts_.asked, Names{"duplicate " + card});
    ASSERT_EQ(workspace_->Count(), 2u);
    // Both items hold the very same image object, not two objects on one file.
    EXPECT_EQ(Item(1)->image.Get(), first->image.Get());
    EXPECT_EQ(FilesIn(Work()), 1u);
    EXPECT_EQ(SelectedRows(), std::vector<int>{1});

    // No: nothing new, the item already there is selected.
    prompts_.duplicateAnswer = PromptAnswer::No;
    workspace_->DeselectAll();
    EXPECT_EQ(Drop({card}), 0);
    EXPECT_EQ(workspace_->Count(), 2u);
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});

    // Cancel stops the whole drop: the next file is not added.
    std::string other = Picture("card/DCIM/IMG_0002.JPG");
    prompts_.duplicateAnswer = PromptAnswer::Cancel;
    // The answer is given at the first file, so the second is neither added nor copied: the folder
    // still holds one file.
    EXPECT_EQ(Drop({card, other}), 0);
    EXPECT_EQ(workspace_->Count(), 2u);
    EXPECT_EQ(FilesIn(Work()), 1u);

    // The copy goes with the last item that reads it.
    std::string copy = PathName(first);
    workspace_->Selection()->select(workspace_->Model()->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect |
                                        QItemSelectionModel::Rows);
    // One of two items is selected and `removeAnswer` is true by default, so only row 1 goes. Row
    // 0 still reads the copy.
    workspace_->RemoveSelected();
    EXPECT_TRUE(fs::exists(copy));
    workspace_->RemoveAllWithoutQuestion();
    EXPECT_FALSE(fs::exists(copy));
    // Clearing up is for working copies; the photo on the card must never be deleted.
    EXPECT_TRUE(fs::exists(card));
}

TEST_F(WorkspaceTest, ItemOnTheCardItselfSwitchesToTheNewCopy) {
    std::string card = Picture("card/DCIM/IMG_0003.JPG");
    ASSERT_EQ(Drop({card}, Qt::ControlModifier), 1); // linked, not copied
    EXPECT_TRUE(Item(0)->isOriginal);
    EXPECT_TRUE(fs::is_empty(Work()));

    prompts_.duplicateAnswer = PromptAnswer::No;
    // Without Control the photo is copied this time. The answer "no" adds no item, hence 0, but
    // the existing one is moved from the card to the copy, so it no longer needs the card.
    EXPECT_EQ(Drop({card}), 0);
    EXPECT_FALSE(Item(0)->isOriginal);
    EXPECT_EQ(fs::path(PathName(Item(0))).parent_path(), Work());
    std::string original;
    // The item remembers the card's path after the switch; later drops of the same photo can be
    // matched by it.
    Item(0)->image->get_OriginalPathName(&original);
    EXPECT_EQ(original, card);

    workspace_->RemoveAllWithoutQuestion();
    EXPECT_TRUE(fs::is_empty(Work()));
}

TEST_F(WorkspaceTest, UnreadablePictureIsNamedAndTheAnswerDecides) {
    std::string bad = (root_ / "disk/broken.jpg").string();
    fs::create_directories(root_ / "disk");
    std::ofstream(bad) << "this is no JPEG at all";
    std::string good = Picture("disk/good.jpg");

    // Its size, not damage, is what is wrong with a 30,000 x 30,000 picture.
    std::string huge = test::WritePngClaiming(root_ / "disk/huge.png", 30000, 30000);

    prompts_.goOnAfterPathFailure = true;
    EXPECT_EQ(Drop({bad, huge, good}), 1);
    // Each bad file is asked about on its own, in the order of the drop.
    EXPECT_EQ(prompts_.asked, (Names{"path " + bad, "too large " + huge}));
    EXPECT_EQ(Listed(), Names{"good.jpg"});

    workspace_->RemoveAllWithoutQuestion();
    // A "no" to going on ends the drop at the bad file, so the good one behind it is not added.
    prompts_.goOnAfterPathFailure = false;
    EXPECT_EQ(Drop({bad, good}), 0);
    EXPECT_EQ(workspace_->Count(), 0u);
    EXPECT_FALSE(prompts_.busyWentNegative);
}

TEST_F(WorkspaceTest, ItemRemovedWhileABoxIsOpenIsNoDuplicateAnyMore) {
    std::string photo = Picture("disk/a.jpg");
    ASSERT_EQ(Drop({photo}), 1);
    std::string bad = (root_ / "disk/broken.jpg").string();
    std::ofstream(bad) << "this is no JPEG at all";
    // The loader found the first picture unreadable meanwhile.
    prompts_.whilePathFailedShows = [&] { workspace_->RemoveItem(Item(0)); };
    QSignalSpy added(workspace_.get(), &CWorkspace::ItemsAdded);
    EXPECT_EQ(Drop({bad, photo}), 1);
    // No "duplicate" entry: the photo counts as new and takes row 0 again.
    EXPECT_EQ(prompts_.asked, Names{"path " + bad});
    EXPECT_EQ(Listed(), Names{"a.jpg"});
    EXPECT_EQ(SelectedRows(), std::vector<int>{0});
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.front().front().toInt(), 0);
}

TEST_F(WorkspaceTest, UnreadableCardPictureLeavesNoCopy) {
    fs::create_directories(root_ / "card");
    std::string bad = (root_ / "card/broken.jpg").string();
    std::ofstream(bad) << "this is no JPEG at all";
    // No item comes of this file, so no later removal could clear its copy away. The failed add
    // has to do that itself.
    EXPECT_EQ(Drop({bad}), 0);
    EXPECT_TRUE(fs::is_empty(Work()));
}

TEST_F(WorkspaceTest, FailedCopiesAreToldOnceAndTheRestIsAdded) {
    std::vector<std::string> cards = {Picture("card/a.jpg"), Picture("card/b.jpg")};
    std::string disk = Picture("disk/c.jpg");
    // With the working folder gone each copy fails. The folder is still empty here, otherwise
    // `remove` would refuse.
    fs::remove(Work());
    EXPECT_EQ(Drop(cards), 0);
    // One message lists both files and the folder, rather than one message for each file.
    EXPECT_EQ(prompts_.asked,
              Names{"copies " + cards[0] + " " + cards[1] + " into " + Work().string()});

    // The working folder back: copies and links go on after a failure.
    fs::create_directories(Work());
    prompts_.asked.clear();
    EXPECT_EQ(Drop(cards), 2);
    EXPECT_EQ(Drop({disk}), 1);
    EXPECT_TRUE(prompts_.asked.empty());
    // Two copies from the card; the picture from the disk is linked and adds no file.
    EXPECT_EQ(FilesIn(Work()), 2u);
}

TEST_F(WorkspaceTest, FourByThreeFillsTenByFifteenAndReachesTheCheckout) {
    // The picture is 4 : 3 and the paper about 3 : 2. At exactly 3 : 2 a width of 1200 leaves 800
    // of the 900 rows, so about 100 would be cut. The canvas comes from the lab's product, so the
    // checks below compare values with each other instead of fixing pixel numbers.
    ASSERT_EQ(Drop({Picture("disk/photo.jpg", 1200, 900)}), 1);
    const ItemInfo& item = *Item(0);
    EXPECT_EQ(item.productId, kTenByFifteen);
    EXPECT_EQ(item.productName, "Print 10 x 15 cm");
    EXPECT_FALSE(item.productGroupName.empty());
    EXPECT_EQ(item.quantity, 2u);
    const PrintGeometry& g = item.geometry;
    ASSERT_GT(g.canvas.Width(), g.canvas.Height());
    // Fill: the placement covers the canvas, and the image loses its top
    // and bottom to the longer paper.
    EXPECT_EQ(g.placement.Width(), g.canvas.Width());
    EXPECT_GT(g.placement.Height(), g.canvas.Height());
    EXPECT_EQ(g.clipRect.left, 0);
    EXPECT_EQ(g.clipRect.right, 1200);
    EXPECT_GT(g.clipRect.top, 0);
    // Crop amounts are in picture pixels: the rows cut at the top and bottom are those missing
    // from the clip rectangle.
    EXPECT_EQ(g.cropAmounts.top + g.cropAmounts.bottom, 900 - g.clipRect.Height());
    EXPECT_TRUE(g.whiteBordersMatter);

    // The checkout must get what the list shows: the same product object, canvas, clip and
    // quality, not values worked out anew.
    std::vector<CheckoutItem> checkout = workspace_->CheckoutItems();
    ASSERT_EQ(checkout.size(), 1u);
    EXPECT_EQ(checkout[0].pathName, (root_ / "disk/photo.jpg").string());
    EXPECT_EQ(checkout[0].displayName, "photo.jpg");
    EXPECT_EQ(checkout[0].product.Get(), item.product.Get());
    EXPECT_EQ(checkout[0].quantity, 2u);
    EXPECT_EQ(checkout[0].imageSize, (IntSize{1200, 900}));
    EXPECT_EQ(checkout[0].canvas, g.canvas);
    EXPECT_EQ(checkout[0].clipRect, g.clipRect);
    EXPECT_EQ(checkout[0].quality, item.quality);
    EXPECT_EQ(workspace_->Quantities().front().productId, kTenByFifteen);
}

TEST_F(WorkspaceTest, PhotoTakenOnItsSideIsPortrait) {
    // Stored landscape, tagged "turn a quarter clockwise".
    ASSERT_EQ(Drop({Picture("disk/side.jpg", 400, 300, 6)}), 1);
    const ItemInfo& item = *Item(0);
    // The orientation swaps the sides, 400 x 300 to 300 x 400. The swap has to reach the shown
    // dimensions, the print size and the canvas alike, or the print would be cropped as a
    // landscape one.
    EXPECT_EQ(item.imageRect, (IntRect{0, 0, 300, 400}));
    EXPECT_EQ(CItemListModel::Text(item, ItemColumn::Dimensions), "300 x 400");
    EXPECT_LT(item.geometry.printSize.cx, item.geometry.printSize.cy);
    EXPECT_LT(item.geometry.canvas.Width(), item.geometry.canvas.Height());
}

TEST_F(WorkspaceTest, ProductChangeFollowsTheVariableWidthDefault) {
    // Switched on for the whole test, yet the item starts without it on the 10 x 15 print. It
    // takes effect when the panorama product is set.
    defaults_.defaultUseVariableWidth = 1;
    ASSERT_EQ(Drop({Picture("disk/wide.jpg", 3000, 1000)}), 1);
    ItemInfo* item = Item(0);
    EXPECT_FALSE(item->useVariableWidth);
    QSignalSpy price(workspace_.get(), &CWorkspace::PriceRecalculationNeeded);
    workspace_->SetProduct(item, kPanorama);
    EXPECT_EQ(item->productId, kPanorama);
    EXPECT_TRUE(item->useVariableWidth);
    EXPECT_EQ(item->productGroupName, "Panoramas");
    EXPECT_EQ(CItemListModel::Text(*item, ItemColumn::ProductGroup), "Panoramas");
    // The product and the variable width both change, but one request for new prices is enough.
    EXPECT_EQ(price.size(), 1);
    // An id the catalogue does not know leaves the item without product.
    workspace_->SetProduct(item, 999999);
    // The former product is not kept: product and canvas are both cleared, so code that reads an
    // item must be ready for a null product.
    EXPECT_FALSE(item->product);
    EXPECT_EQ(item->geometry.canvas, IntRect{});
}

TEST_F(WorkspaceTest, DuplicatesGoRightAfterTheirSourcesAndTakeTheSelection) {
    ASSERT_EQ(Drop({Picture("disk/a.jpg"), Picture("disk/b.jpg"), Picture("disk/c.jpg")}), 3);
    // Differs from the default of 2, so a duplicate that took its quantity from the settings would
    // be noticed.
    Item(0)->quantity = 7;
    workspace_->DeselectAll();
    // Rows 0 and 2 are a and c. The copy of a goes to row 1 and pushes c from row 2 to 3, so the
    // copy of c lands in row 4. Rows taken before the first insertion would be one too low for the
    // second.
    for (int row : {0, 2})
        workspace_->Selection()->select(workspace_->Model()->index(row, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QSignalSpy added(workspace_.get(), &CWorkspace::ItemsAdded);
    workspace_->DuplicateSelected();
    EXPECT_EQ(Listed(), (Names{"a.jpg", "a.jpg", "b.jpg", "c.jpg", "c.jpg"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 4}));
    EXPECT_EQ(Item(1)->image.Get(), Item(0)->image.Get());
    EXPECT_EQ(Item(1)->quantity, 7u);
    EXPECT_EQ(Item(1)->geometry.canvas, Item(0)->geometry.canvas);
    // The thumbnail is not carried over; a duplicate starts without one.
    EXPECT_TRUE(Item(1)->thumbnail.isNull());
    ASSERT_EQ(added.size(), 1);
    // The signal carries the row of the last new item, here 4.
    EXPECT_EQ(added.front().front().toInt(), 4);
}

TEST_F(WorkspaceTest, RemovalAsksTheRightQuestion) {
    ASSERT_EQ(Drop({Picture("disk/a.jpg"), Picture("disk/b.jpg")}), 2);
    // Every item selected: the question is the one for removing all.
    prompts_.removeAnswer = false;
    // The drop left both items selected, so removing the selection means removing all.
    workspace_->RemoveSelected();
    EXPECT_EQ(prompts_.asked, Names{"remove all"});
    EXPECT_EQ(workspace_->Count(), 2u);

    prompts_.asked.clear();
    prompts_.removeAnswer = true;
    // With a deselected only b is left in the selection, and the question changes with it.
    workspace_->Selection()->select(workspace_->Model()->index(0, 0),
                                    QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    workspace_->RemoveSelected();
    EXPECT_EQ(prompts_.asked, Names{"remove selected"});
    EXPECT_EQ(Listed(), Names{"a.jpg"});

    prompts_.asked.clear();
    workspace_->RemoveAll();
    EXPECT_EQ(prompts_.asked, Names{"remove all"});
    EXPECT_EQ(workspace_->Count(), 0u);
    prompts_.asked.clear();
    // An empty list has nothing to lose, so no question is asked.
    workspace_->RemoveAll();
    EXPECT_TRUE(prompts_.asked.empty());
}

TEST_F(WorkspaceTest, NewItemsAreSelectedAndEarlierOnesDeselected) {
    ASSERT_EQ(Drop({Picture("disk/a.jpg")}), 1);
    QSignalSpy added(workspace_.get(), &CWorkspace::ItemsAdded);
    ASSERT_EQ(Drop({Picture("disk/b.jpg"), Picture("disk/c.jpg")}), 2);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2}));
    // One signal for the whole drop, not one for each file; its argument is the last new row.
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added.front().front().toInt(), 2);
}

TEST_F(WorkspaceTest, ManyFilesComeInTheOrderGivenWhateverThreadReadsThem) {
    Names expected;
    for (int i = 0; i < 40; ++i) {
        char name[32];
        // Padded to four digits so that order by name is also order by number; otherwise 10 would
        // sort before 2.
        std::snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        // Widths run from 60 to 99, so no two pictures are the same.
        Picture(std::string("disk/many/") + name, 60 + i, 40);
        expected.push_back(name);
    }
    QSignalSpy progress(workspace_.get(), &CWorkspace::AddingProgress);
    EXPECT_EQ(Drop({(root_ / "disk/many").string()}), 40);
    EXPECT_EQ(Listed(), expected);
    ASSERT_FALSE(progress.isEmpty());
    // Both numbers of the last report are 40: progress must end at the full count even when files
    // are finished out of order.
    EXPECT_EQ(progress.back().at(0).toInt(), 40);
    EXPECT_EQ(progress.back().at(1).toInt(), 40);
    EXPECT_EQ(SelectedRows().size(), 40u);
}

TEST_F(WorkspaceTest, MissingFilesAreNamedOnceAndTheRestAdded) {
    std::string photo = Picture("disk/here.jpg");
    std::string gone = (root_ / "disk/gone.jpg").string();
    std::string alsoGone = (root_ / "elsewhere/x.png").string();
    QSignalSpy finished(workspace_.get(), &CWorkspace::AddingFinished);
    workspace_->AddPaths({gone, photo, alsoGone});
    // Missing files are told of before `AddPaths` returns, in one message, while the file that
    // exists is still to be added.
    EXPECT_EQ(prompts_.asked, Names{"missing " + gone + " " + alsoGone});
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(Listed(), Names{"here.jpg"});
}

// A card that gives its data slowly: a pipe fed a piece at a time.
class SlowCardFile {
public:
    // Makes the pipe under the given name, so the workspace meets it as one more file of the
    // folder. The feeder starts only after the descriptor is open, since it writes to it at once.
    explicit SlowCardFile(const fs::path& path) : path_(path) {
        ::mkfifo(path.c_str(), 0600);
        // Read and write at once: the open does not wait for the reader. A
        // full pipe (nobody reads any more) is no reason to stop feeding.
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
        feeder_ = std::thread([this] {
            // 16 KiB every 20 ms is at most about 800 KiB a second. The writing end stays open for
            // the object's whole life, so a reader never reaches the end of the file: only a
            // cancel can finish the copy.
            std::string piece(16 * 1024, 'x');
            while (!stop_) {
                // The result is dropped on purpose: a piece that does not fit is lost and the next
                // one tried. As `fd_` is a reading end too, no SIGPIPE comes when the copier
                // closes its own.
                [[maybe_unused]] ssize_t written = ::write(fd_, piece.data(), piece.size());
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    // Join before closing, or the thread could write to a descriptor number that is already in use
    // for something else.
    ~SlowCardFile() {
        stop_ = true;
        feeder_.join();
        ::close(fd_);
    }

private:
    fs::path path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

TEST_F(WorkspaceTest, CancelKeepsWhatWasAddedAndLeavesNoHalfCopy) {
    std::string first = Picture("card/DCIM/IMG_0001.JPG");
    // Second of three by name: one photo can be finished before it, and one waits behind it that
    // must not be added after the cancel.
    SlowCardFile slow(root_ / "card/DCIM/IMG_0002.JPG");
    Picture("card/DCIM/IMG_0003.JPG");
    QSignalSpy finished(workspace_.get(), &CWorkspace::AddingFinished);
    // Returns while the adding goes on, with the folder question already answered "yes" by
    // default.
    ASSERT_TRUE(workspace_->StartDrop({(root_ / "card/DCIM").string()}, Qt::NoModifier));
    EXPECT_TRUE(workspace_->Adding());
    // The first photo is in while the second is still being copied.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace_->Count() == 1; }, 10000));
    EXPECT_TRUE(finished.isEmpty());
    workspace_->CancelAdding();
    // `wait` notices only signals that arrive after it is called, so a finish already reported
    // during `CancelAdding` is looked for first.
    ASSERT_TRUE(finished.size() == 1 || finished.wait(10000));
    // The signal's argument is the number of items added, which counts the photo finished before
    // the cancel.
    EXPECT_EQ(finished.front().front().toInt(), 1);
    EXPECT_FALSE(workspace_->Adding());
    EXPECT_EQ(Listed(), Names{"IMG_0001.JPG"});
    // Only the finished copy of the first photo: nothing of the second.
    ASSERT_EQ(FilesIn(Work()), 1u);
    // The one file left must be the one the item reads, not a leftover of the second photo.
    EXPECT_EQ(fs::directory_iterator(Work())->path(), fs::path(PathName(Item(0))));
    // Nothing failed: a cancel is no failure to be told of.
    EXPECT_EQ(prompts_.asked, Names{"folders"});
}

TEST_F(WorkspaceTest, WindowClosingDuringAnAddStopsIt) {
    Picture("card/DCIM/IMG_0001.JPG");
    SlowCardFile slow(root_ / "card/DCIM/IMG_0002.JPG");
    ASSERT_TRUE(workspace_->StartDrop({(root_ / "card/DCIM").string()}, Qt::NoModifier));
    EXPECT_TRUE(QTest::qWaitFor([&] { return workspace_->Count() == 1; }, 10000));
    // Destroyed in the middle of a copy that would never end by itself, so the destructor has to
    // stop it rather than wait for it. `slow` is still feeding and `prompts_` still exists at this
    // point.
    workspace_.reset();
    // The finished copy of the first photo goes too, since the item that read it went with the
    // workspace.
    EXPECT_TRUE(fs::is_empty(Work()));
    // The busy state begun by the add is ended even though the add was never completed.
    EXPECT_EQ(prompts_.busy, 0);
}

} // namespace
} // namespace orbisend

/*
 * Checks the item list model: sorting by column, the texts it shows, lookup by row or pointer, and
 * the handing over of items. The fixture fills the model from one table of four rows before each
 * test, and the tests identify rows by their display names. Expected texts depend on Qt's
 * process-wide default locale, which the fixture sets and puts back. The model owns the items, so
 * the raw pointers held by the tests stay good across a sort.
 */
#include "CItemListModel.h"

#include <QItemSelectionModel>
#include <QLocale>
#include <gtest/gtest.h>

namespace orbisend {
namespace {

struct Row {
    const char* name;
    const char* type;
    std::uint64_t size;
    int width, height;
    const char* camera;
    // Days as in an OLE date, with the time of day as the fraction: 45000.5 is shown as 3/15/23.
    // Zero means that no date was taken.
    double date;
    const char* group;
    const char* product;
    std::uint32_t quantity;
};

// No two rows tie in any column, and letter case would change the order of
// the columns compared without it.
const Row kRows[] = {
    {"b.jpg", "JPEG image", 5'000'000'000ull, 4000, 3000, "Canon", 45000.5, "prints", "Print 13",
     3},
    {"A.png", "png image", 900, 4000, 2000, "", 0, "Posters", "poster 20", 10},
    {"c.JPG", "jpeg picture", 70'000, 640, 480, "Nikon", 44000.25, "Panoramas", "Panorama", 1},
    {"a2.tif", "TIFF image", 4'096, 640, 4800, "canon", 46000, "Prints A", "print 10", 2},
};

std::unique_ptr<ItemInfo> Make(const Row& r) {
    auto item = std::make_unique<ItemInfo>();
    item->file = {r.name, r.type, r.size, r.camera, r.date};
    // The rectangle starts at the origin, so its right and bottom edges equal the width and
    // height.
    item->imageRect = {0, 0, r.width, r.height};
    item->productGroupName = r.group;
    item->productName = r.product;
    item->quantity = r.quantity;
    return item;
}

class ItemListModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Insert at -1 appends, so the model's rows start in the order of kRows; the tests rely on
        // that when they call At with a fixed row.
        for (const Row& r : kRows)
            model_.Insert(-1, Make(r));
    }
    // Also undoes the switch to German that one test makes, so that no later test inherits it.
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (int row = 0; row < model_.rowCount(); ++row)
            names.push_back(model_.At(row)->file.displayName);
        return names;
    }

    CItemListModel model_;
};

using Names = std::vector<std::string>;

// Numbers compare as numbers: quantity 10 comes last and width 640 before 4000, though as text
// both would fall the other way. Type, product group and product ignore case: "jpeg picture" sorts
// before "TIFF image", while by character code the capital T would come first.
TEST_F(ItemListModelTest, SortsEachColumnByItsRule) {
    struct Case {
        ItemColumn column;
        Names ascending;
    } cases[] = {
        {ItemColumn::Name, {"A.png", "a2.tif", "b.jpg", "c.JPG"}},
        {ItemColumn::Type, {"b.jpg", "c.JPG", "A.png", "a2.tif"}},
        // Beyond 32 bits.
        {ItemColumn::Size, {"A.png", "a2.tif", "c.JPG", "b.jpg"}},
        {ItemColumn::Dimensions, {"c.JPG", "a2.tif", "A.png", "b.jpg"}},
        // Case counts for the camera.
        {ItemColumn::Camera, {"A.png", "b.jpg", "c.JPG", "a2.tif"}},
        {ItemColumn::DateTaken, {"A.png", "c.JPG", "b.jpg", "a2.tif"}},
        {ItemColumn::ProductGroup, {"c.JPG", "A.png", "b.jpg", "a2.tif"}},
        {ItemColumn::Product, {"c.JPG", "A.png", "a2.tif", "b.jpg"}},
        {ItemColumn::Quantity, {"c.JPG", "a2.tif", "b.jpg", "A.png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.column));
        model_.sort(static_cast<int>(c.column), Qt::AscendingOrder);
        EXPECT_EQ(Listed(), c.ascending);
        model_.sort(static_cast<int>(c.column), Qt::DescendingOrder);
        // Descending is the exact reverse only because no two rows tie; a stable sort would leave
        // tied rows in their earlier order.
        EXPECT_EQ(Listed(), Names(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(ItemListModelTest, EqualKeysKeepTheirOrderAndTheSelectionFollowsItsItems) {
    QItemSelectionModel selection(&model_);
    ItemInfo* selected = model_.At(2); // c.JPG
    selection.select(model_.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // b.jpg and c.JPG then share the quantity: their order stays.
    model_.At(0)->quantity = 1;
    // The selection model tracks its rows through persistent indexes, which the sort has to remap.
    // Quantities 1, 10, 1, 2 become 1, 1, 2, 10, so c.JPG moves from row 2 to row 1 and must still
    // be the selected item.
    model_.sort(static_cast<int>(ItemColumn::Quantity), Qt::AscendingOrder);
    EXPECT_EQ(Listed(), (Names{"b.jpg", "c.JPG", "a2.tif", "A.png"}));
    ASSERT_EQ(selection.selectedRows().size(), 1);
    EXPECT_EQ(model_.At(selection.selectedRows().front().row()), selected);
    EXPECT_EQ(model_.IndexOf(selected), 1);
}

TEST_F(ItemListModelTest, ShowsTheEntryTexts) {
    const ItemInfo& b = *model_.At(0);
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::Dimensions), "4000 x 3000");
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::Quantity), "3");
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::DateTaken), "3/15/23");
    // Units are powers of 1024: 5,000,000,000 / 1024³ is 4.657, shown with two decimals.
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::Size), "4.66 GB");
    // No date taken shows nothing.
    EXPECT_EQ(CItemListModel::Text(*model_.At(1), ItemColumn::DateTaken), "");
    // The item is not touched: the texts must follow the default locale at the time of the call.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::DateTaken), "15.03.23");
    EXPECT_EQ(CItemListModel::Text(b, ItemColumn::Size), "4,66 GB");
    EXPECT_EQ(
        model_.data(model_.index(0, static_cast<int>(ItemColumn::Quantity)), Qt::TextAlignmentRole)
            .value<Qt::Alignment>(),
        Qt::AlignRight | Qt::AlignVCenter);
}

TEST_F(ItemListModelTest, LooksItemsUpAndHandsThemOver) {
    ItemInfo* second = model_.At(1);
    EXPECT_EQ(model_.data(model_.index(1, 0), CItemListModel::ItemRole).value<ItemInfo*>(), second);
    std::unique_ptr<ItemInfo> taken = model_.Take(1);
    EXPECT_EQ(taken.get(), second);
    // The item is still alive here, owned by taken; the model just no longer lists it.
    EXPECT_EQ(model_.IndexOf(second), -1);
    EXPECT_EQ(model_.rowCount(), 3);
    // A row past the end gives null, whereas an insert past the end appends and returns the real
    // row, here 3.
    EXPECT_EQ(model_.Take(7), nullptr);
    EXPECT_EQ(model_.Insert(99, std::move(taken)), 3);
}

} // namespace
} // namespace orbisend

// Products of the catalogue and the quantity-pricing rule.
#include "catalogue/Product.h"

#include "CommaDecimalLocale.h"
#include "SessionFixture.h"

using namespace lumetra;
using namespace lumetra::net;
using testsvc::SessionTest;

namespace {

// Each test starts logged in and with the product collection in hand. The collection carries its
// group filter as state, so a filter set in a test affects the later count and get_Default calls
// of that test.
class ProductTest : public SessionTest {
protected:
    // The base SetUp has to run first because it prepares the connection used here. A failed
    // ASSERT in SetUp keeps googletest from running the test body, so the tests can rely on
    // products_.
    void SetUp() override {
        SessionTest::SetUp();
        connection_->put_KeepAliveIntervalMinutes(0);
        ASSERT_EQ(login(), S_OK);
        ASSERT_EQ(connection_->get_Products(products_.GetAddressOf()), S_OK);
    }

    // ASSERT cannot be used in a function that returns a value, so a failed lookup is recorded and
    // the caller receives whatever pointer Find left.
    ComPtr<ILumetraProduct> product(LONG id) {
        ComPtr<ILumetraProduct> p;
        EXPECT_EQ(products_->Find(id, p.GetAddressOf()), S_OK);
        return p;
    }

    ComPtr<ILumetraProductGroup> group(LONG id) {
        ComPtr<ILumetraProductGroupsCollection> groups;
        connection_->get_ProductGroups(groups.GetAddressOf());
        ComPtr<ILumetraProductGroup> g;
        EXPECT_EQ(groups->Find(id, g.GetAddressOf()), S_OK);
        return g;
    }

    LONG count() {
        LONG n = -1;
        products_->get_Count(&n);
        return n;
    }

    ComPtr<ILumetraProductsCollection> products_;
};

// A null product gives an empty name, so a failed lookup shows up as a mismatch instead of a
// crash.
std::string Name(ILumetraProduct* p) {
    std::string name;
    if (p)
        p->get_Name(&name);
    return name;
}

} // namespace

TEST_F(ProductTest, UnitPriceFollowsTheQuantityLevels) {
    // Levels at 1, 10 and 50 prints: 0.40, 0.35 and 0.30.
    struct Case {
        LONG quantity;
        std::int64_t tenThousandths;
    } cases[] = {{9, 4000}, {10, 3500}, {1000, 3000}, {0, 0}, {-10, 3500}, {100, 3000}, {1, 4000}};
    // A level applies from its own quantity on: 9 prints cost 0.40 each and 10 cost 0.35. Above
    // the last level its price stays, so 1000 costs the same as 100. Zero prints give a price of
    // zero, and -10 is priced like 10.
    auto prints = product(10);
    for (const Case& c : cases) {
        // The price starts at -1 so that the zero expected for quantity 0 must have been written
        // by the call.
        Money price{-1};
        EXPECT_EQ(prints->get_IndicativeQuantityPrice(c.quantity, &price), S_OK) << c.quantity;
        EXPECT_EQ(price.int64, c.tenThousandths) << c.quantity;
    }
    // Levels that all start above the quantity leave the product's own price.
    Money price;
    // The first level of product 11 starts at 20 prints, so 5 prints fall back to its unit price
    // of 0.90.
    EXPECT_EQ(product(11)->get_IndicativeQuantityPrice(5, &price), S_OK);
    EXPECT_EQ(price.int64, 9000);
    EXPECT_EQ(prints->get_IndicativeQuantityPrice(5, nullptr), E_INVALIDARG);
}

TEST_F(ProductTest, PropertiesComeFromTheCrosswiseChildren) {
    auto prints = product(10);
    // Member pointers let one loop check getters of the same signature. The HiRes sizes are a
    // hundred times the plain ones: 152 becomes 15200 and 102 becomes 10200.
    struct Case {
        HRESULT (ILumetraProduct::*get)(LONG*);
        LONG expected;
    } cases[] = {{&ILumetraProduct::get_ID, 10},
                 {&ILumetraProduct::get_Width, 152},
                 {&ILumetraProduct::get_Height, 102},
                 {&ILumetraProduct::get_WidthHiRes, 15200},
                 {&ILumetraProduct::get_HeightHiRes, 10200},
                 {&ILumetraProduct::get_OptimalDPI, 300},
                 {&ILumetraProduct::get_MinXRes, 600},
                 {&ILumetraProduct::get_SortOrder, 1}};
    for (const Case& c : cases) {
        LONG value = -1;
        EXPECT_EQ((prints.Get()->*c.get)(&value), S_OK);
        EXPECT_EQ(value, c.expected);
    }
    Money unit;
    EXPECT_EQ(prints->get_UnitPrice(&unit), S_OK);
    EXPECT_EQ(unit.int64, 4000);
    double ratio = 0;
    EXPECT_EQ(prints->get_MaxAspectRatio(&ratio), S_OK);
    EXPECT_DOUBLE_EQ(ratio, 1.6);
    // The variable starts as true so that the false for product 10 must have been written. Product
    // 20 then turns it back, which shows that the getter does not return a fixed value.
    VARIANT_BOOL variable = VARIANT_TRUE;
    EXPECT_EQ(prints->get_HasVariableWidth(&variable), S_OK);
    EXPECT_EQ(variable, VARIANT_FALSE);
    product(20)->get_HasVariableWidth(&variable);
    EXPECT_EQ(variable, VARIANT_TRUE);

    ComPtr<ILumetraProductGroup> owner;
    ASSERT_EQ(prints->get_ProductGroup(owner.GetAddressOf()), S_OK);
    std::string name;
    owner->get_Name(&name);
    EXPECT_EQ(name, "Prints");
}

// The Qt program runs under the user's locale; in a German one the C
// library reads "1.2" as 1, and every variable-width print would be planned
// on the wrong aspect ratio.
TEST_F(ProductTest, NumbersReadTheSameUnderACommaDecimalLocale) {
    testsvc::CommaDecimalLocale german;
    // Both assertions guard the test itself. If the locale were not active, or strtod ignored it,
    // the ratios below would be right without proving anything.
    ASSERT_TRUE(german.active());
    ASSERT_EQ(std::strtod("1.2", nullptr), 1.0) << "the locale reads a comma before decimals";
    struct Case {
        LONG product;
        HRESULT (ILumetraProduct::*get)(double*);
        double expected;
    } cases[] = {{10, &ILumetraProduct::get_MinAspectRatio, 1.2},
                 {10, &ILumetraProduct::get_MaxAspectRatio, 1.6},
                 {20, &ILumetraProduct::get_MinAspectRatio, 1.5}};
    for (const Case& c : cases) {
        double ratio = 0;
        EXPECT_EQ((product(c.product).Get()->*c.get)(&ratio), S_OK);
        EXPECT_DOUBLE_EQ(ratio, c.expected) << c.product;
    }
    Money unit;
    EXPECT_EQ(product(10)->get_UnitPrice(&unit), S_OK);
    EXPECT_EQ(unit.int64, 4000);
}

TEST_F(ProductTest, GroupFilterDefaultAndFind) {
    EXPECT_EQ(count(), 3);
    ComPtr<ILumetraProduct> p;
    // A default product exists per group, so without a filter there is none to return.
    EXPECT_EQ(products_->get_Default(p.GetAddressOf()), E_FAIL);
    EXPECT_EQ(errorText(), "You must set a Product Group filter before attempting this operation.");

    ASSERT_EQ(products_->put_GroupFilter(group(2).Get()), S_OK);
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(products_->get_Default(p.GetAddressOf()), S_OK); // carries "y"
    EXPECT_EQ(Name(p.Get()), "Panorama");
    // Find looks beyond the filter.
    ASSERT_EQ(products_->Find(10, p.GetAddressOf()), S_OK);
    EXPECT_EQ(Name(p.Get()), "10 x 15");
    EXPECT_EQ(products_->Find(99, p.GetAddressOf()), E_FAIL);
    EXPECT_EQ(errorText(), "The specified Product was not found.");
    ComPtr<ILumetraProductGroup> filter;
    EXPECT_EQ(products_->get_GroupFilter(filter.GetAddressOf()), S_OK);

    ASSERT_EQ(products_->put_GroupFilter(nullptr), S_OK);
    EXPECT_EQ(count(), 3);
    // The variable still held group 2 from the call above. With no filter set, the getter must
    // clear it as well as return S_FALSE, which a check for failure would not notice.
    EXPECT_EQ(products_->get_GroupFilter(filter.GetAddressOf()), S_FALSE);
    EXPECT_FALSE(filter);

    ComPtr<ILumetraProduct> byGroup;
    // A group finds its default product by itself, and the filter of the collection, cleared by
    // now, plays no part.
    ASSERT_EQ(group(1)->get_DefaultProduct(byGroup.GetAddressOf()), S_OK);
    EXPECT_EQ(Name(byGroup.Get()), "10 x 15");
}

TEST_F(ProductTest, PriceBreaksWithTheirSyntheticFirstLevel) {
    ComPtr<ILumetraPriceQuantityBreaksCollection> breaks;
    ASSERT_EQ(product(11)->get_PriceQuantityBreaks(breaks.GetAddressOf()), S_OK);
    ComPtr<ILumetraPriceQuantityBreak> level;
    LONG minimum = 0;
    Money price;
    // Find takes a quantity, not an index. Below the first real level it returns one that starts
    // at 1 and carries the unit price of 0.90.
    ASSERT_EQ(breaks->Find(0, level.GetAddressOf()), S_OK);
    level->get_Break(&minimum);
    level->get_Price(&price);
    EXPECT_EQ(minimum, 1);
    EXPECT_EQ(price.int64, 9000);
    // A quantity of 25 belongs to the level that starts at 20.
    ASSERT_EQ(breaks->Find(25, level.GetAddressOf()), S_OK);
    level->get_Break(&minimum);
    EXPECT_EQ(minimum, 20);
    // A negative quantity is refused here, although get_IndicativeQuantityPrice accepts one.
    EXPECT_EQ(breaks->Find(-1, level.GetAddressOf()), E_INVALIDARG);

    // A product without levels has no breaks at all.
    EXPECT_EQ(product(20)->get_PriceQuantityBreaks(breaks.GetAddressOf()), E_UNEXPECTED);
    EXPECT_EQ(
        errorText(),
        "Unexpected data format. The node \"QuantityDiscount\" was not found in XML document.");
}

/*
 * Checks the price arithmetic in memory, with no running lab, against a small service that the
 * tests build themselves. A quote first sums the quantities of each product, picks the unit price
 * for that sum, then adds the delivery and subtracts the promotion. Tax is worked out last, as a
 * share already inside the total. Prices are whole numbers in hundredths, so each rounding is
 * exact and can be checked.
 */
#include "Pricing.h"

#include <gtest/gtest.h>

namespace lumetra::lab::demo {
namespace {

CatalogueService Service() {
    CatalogueService s;
    s.id = 1;
    s.currency = "CHF";
    s.vatPermille = 77;
    CatalogueProduct prints;
    prints.id = 12;
    prints.name = "10 x 15";
    prints.price = 40;
    // These levels start at 1, so the product's own price is not needed, while the other product's
    // one level starts at 20 and leaves smaller quantities to its own price.
    prints.levels = {{1, 40}, {10, 35}, {50, 30}};
    CatalogueProduct large;
    large.id = 13;
    large.name = "13 x 18";
    large.price = 90;
    large.levels = {{20, 80}};
    s.products = {prints, large};
    s.deliveries = {{7, "Post", 495, true}, {8, "Express", 1250, false}};
    return s;
}

TEST(PricingTest, UnitPriceIsTheLevelTheQuantityReaches) {
    CatalogueService s = Service();
    struct Case {
        int product;
        std::int64_t quantity;
        std::int64_t unitPrice;
    } cases[] = {
        {12, 1, 40},    {12, 9, 40}, {12, 10, 35}, {12, 49, 35}, {12, 50, 30},
        {12, 1000, 30}, {13, 1, 90}, {13, 19, 90}, {13, 20, 80}, // levels that all start above: the
                                                                 // own price
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Pricing::UnitPrice(s.products[c.product == 12 ? 0 : 1], c.quantity), c.unitPrice)
            << c.product << " x " << c.quantity;
    }
}

TEST(PricingTest, ItemsOfOneProductArePricedAtTheLevelOfTheirSum) {
    CatalogueService s = Service();
    // The two lines of product 12 are apart on purpose: 5 + 55 = 60 reaches the level from 50, so
    // all 60 cost 30. Priced line by line, the first 5 would cost 40 each. The merged row keeps
    // the place of the first line.
    PriceQuote q = Pricing::Quote(s, {{12, 5}, {13, 1}, {12, 55}}, nullptr, nullptr);
    ASSERT_EQ(q.rows.size(), 2u);
    EXPECT_EQ(q.rows[0].productId, 12);
    EXPECT_EQ(q.rows[0].quantity, 60);
    EXPECT_EQ(q.rows[0].unitPrice, 30);
    EXPECT_EQ(q.rows[1].productId, 13);
    EXPECT_EQ(q.prints, 60 * 30 + 90);
    EXPECT_EQ(q.delivery, 495) << "the default delivery when none is chosen";
    EXPECT_EQ(q.deliveryName, "Post");
    EXPECT_EQ(q.total, 60 * 30 + 90 + 495);
}

TEST(PricingTest, PromotionsDeliveryAndIncludedTax) {
    CatalogueService s = Service();
    CataloguePromotion percent{"P", "10% off", 10, 0, false};
    CataloguePromotion amount{"A", "5.00 off", 0, 500, false};
    CataloguePromotion free{"F", "free delivery", 0, 0, true};
    // This points into the deliveries of s, so s must outlive the cases and its list must not
    // change meanwhile.
    const CatalogueDelivery* express = &s.deliveries[1];
    struct Case {
        const char* what;
        std::vector<OrderLine> lines;
        const CatalogueDelivery* delivery;
        const CataloguePromotion* promotion;
        std::int64_t discount;
        std::int64_t total;
    } cases[] = {
        {"no promotion", {{12, 3}}, express, nullptr, 0, 120 + 1250},
        {"percent, rounded half up", {{12, 11}}, express, &percent, 39, 385 + 1250 - 39},
        {"amount no larger than the prints", {{12, 3}}, nullptr, &amount, 120, 495},
        {"free delivery", {{12, 3}}, express, &free, 1250, 120},
    };
    // For the percent case, 11 x 35 = 385, and 10% of it is 38.5, which rounds up to 39. The
    // amount of 500 is cut to the prints' 120, leaving just the default delivery of 495.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PriceQuote q = Pricing::Quote(s, c.lines, c.delivery, c.promotion);
        EXPECT_EQ(q.discount, c.discount);
        EXPECT_EQ(q.total, c.total);
        // 7.7% included: total * 77 / 1077, rounded.
        EXPECT_EQ(q.vat, (c.total * 77 * 2 + 1077) / (1077 * 2));
    }
}

} // namespace
} // namespace lumetra::lab::demo

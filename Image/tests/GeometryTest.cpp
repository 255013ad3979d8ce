/*
 * Checks the integer arithmetic that places pictures, with tables of inputs and expected results.
 * A Placement reads as left, top, width and height.
 */
#include "Geometry.h"

#include "PictureFile.h"

#include <gtest/gtest.h>

using namespace lumetra::image;

// 2000 * 160 / 3000 is 106.67 and gives 107; 2.5 gives 3 and -2.5 gives -3. A zero divisor gives
// -1.
TEST(GeometryTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        std::int64_t a, b, c, expected;
    } cases[] = {
        {1990, 1800, 3000, 1194}, {2000, 160, 3000, 107}, {5, 1, 2, 3},
        {-5, 1, 2, -3},           {5, -1, 2, -3},         {7, 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

// 3000 x 2000 in a box of 160 becomes 160 x 107, and the spare 53 rows put the top at 26. An
// extreme strip may round to height 0.
TEST(GeometryTest, ThumbnailPlacementCentresOnTheShorterSide) {
    struct Case {
        std::int64_t width, height, box;
        Placement expected;
    } cases[] = {
        {3000, 2000, 160, {0, 26, 160, 107}},
        {2000, 3000, 160, {26, 0, 107, 160}},
        {160, 160, 160, {0, 0, 160, 160}},
        {100000, 1, 160, {0, 80, 160, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThumbnailPlacement(c.width, c.height, c.box, c.box), c.expected)
            << c.width << "x" << c.height;
}

// 3000 x 1990 on 1800 x 1200 scales to a height of 1194, leaving 3 rows above and below.
TEST(GeometryTest, CanvasDestination) {
    struct Case {
        std::int64_t cw, ch, sw, sh;
        bool aspect;
        Placement expected;
    } cases[] = {
        {1800, 1200, 3000, 2000, true, {0, 0, 1800, 1200}},
        {1800, 1200, 3000, 1990, true, {0, 3, 1800, 1194}},
        {1200, 1800, 3000, 2000, true, {0, 500, 1200, 800}},
        {1800, 1200, 2000, 3000, true, {500, 0, 800, 1200}},
        // A one-pixel leftover is covered rather than left as a stripe.
        {100, 101, 100, 100, true, {0, 0, 100, 101}},
        {101, 100, 100, 100, true, {0, 0, 101, 100}},
        {1800, 1200, 2000, 3000, false, {0, 0, 1800, 1200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanvasDestination(c.cw, c.ch, c.sw, c.sh, c.aspect), c.expected)
            << c.cw << "x" << c.ch << " from " << c.sw << "x" << c.sh;
}

// 6000 / 1800 is 3.3, so 2 is the largest power of two that fits; 160 would allow 37, but 8 is
// expected.
TEST(GeometryTest, ShrinkOnLoadKeepsAtLeastTheTargetSize) {
    EXPECT_EQ(ShrinkOnLoad(PictureFormat::Jpeg, 6000, 4000, 160, 107), 8);
    EXPECT_EQ(ShrinkOnLoad(PictureFormat::Jpeg, 6000, 4000, 1800, 1200), 2);
    EXPECT_EQ(ShrinkOnLoad(PictureFormat::Jpeg, 3000, 2000, 1800, 1200), 1);
    EXPECT_EQ(ShrinkOnLoad(PictureFormat::Png, 6000, 4000, 160, 107), 1);
}

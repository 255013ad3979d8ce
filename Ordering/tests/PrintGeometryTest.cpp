#include "orbisend/ordering/PrintGeometry.h"

#include "orbisend/ordering/PrintSizeText.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace orbisend {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// 10 x 15 cm at 300 dpi: a canvas of 1795 x 1205.
const ProductGeometry kTenByFifteen{152, 102, 15200, 10200, 300, false, 1.2, 1.6};
// Exactly 4 x 6 inches at 300 dpi: a canvas of 1800 x 1200.
const ProductGeometry kFourBySix{152, 102, 15240, 10160, 300, false, 1.5, 1.5};
// 10 cm high, 15 to 30 cm long at 200 dpi.
const ProductGeometry kPanorama{300, 100, 30000, 10000, 200, true, 1.5, 3.0};
// 1 cm high at 254 dpi (one pixel per 1/10 mm), allowed up to 1:20.
const ProductGeometry kStrip{200, 10, 20000, 1000, 254, true, 1.0, 20.0};

struct GeometryCase {
    std::string name;
    IntSize image;
    ProductGeometry product;
    PrintOptions options;
    IntSize printSize;
    IntRect canvas;
    IntRect placement;
    IntEdges cropMargins;
    IntRect visibleRect;
    IntRect clipRect;
    IntEdges cropAmounts;
    bool whiteBordersMatter;
    bool variableWidthMatters;
    std::int32_t printedShare;
    IntSize printFileSize;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(PrintGeometryTest, ComputesTheItemsGeometry) {
    const GeometryCase& c = GetParam();
    PrintGeometry g;
    ASSERT_EQ(PrintGeometry::Compute(c.image, c.product, c.options, &g), GeometryStatus::Ok);
    EXPECT_EQ(g.imageRect, (IntRect{0, 0, c.image.cx, c.image.cy}));
    EXPECT_EQ(g.optimalDpi, c.product.optimalDpi);
    EXPECT_EQ(g.whiteBorders, c.options.whiteBorders);
    EXPECT_EQ(g.useVariableWidth, c.options.useVariableWidth);
    EXPECT_EQ(g.printSize, c.printSize);
    EXPECT_EQ(g.canvas, c.canvas);
    EXPECT_EQ(g.placement, c.placement);
    EXPECT_EQ(g.cropMargins, c.cropMargins);
    EXPECT_EQ(g.visibleRect, c.visibleRect);
    EXPECT_EQ(g.clipRect, c.clipRect);
    EXPECT_EQ(g.cropAmounts, c.cropAmounts);
    EXPECT_EQ(g.whiteBordersMatter, c.whiteBordersMatter);
    EXPECT_EQ(g.variableWidthMatters, c.variableWidthMatters);
    EXPECT_EQ(g.PrintedSharePerMille(), c.printedShare);
    EXPECT_EQ(g.PrintFileSize(), c.printFileSize);
}

constexpr PrintOptions kFill{false, false};
constexpr PrintOptions kBorders{true, false};
constexpr PrintOptions kFillVariable{false, true};

// Each case lists: image, product, options, then the expected print size,
// canvas, placement, crop margins, visible rectangle, clip rectangle, crop
// amounts, the two "matters" flags, printed share and print file size.

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintGeometryTest,
    testing::Values(
        // 4:3 is shorter than the paper's 1.49: the image fills the width and
        // strips along its long sides are cut; the odd pixel goes to the bottom.
        GeometryCase{"FourThreeFillsTenByFifteen",
                     {4000, 3000},
                     kTenByFifteen,
                     kFill,
                     {15200, 10200},
                     {0, 0, 1795, 1205},
                     {0, -70, 1795, 1276},
                     {0, -70, 0, 71},
                     {0, 70, 1795, 1275},
                     {0, 156, 4000, 2842},
                     {0, 156, 0, 158},
                     true,
                     false,
                     895,
                     {1795, 1205}},
        GeometryCase{"FourThreeWithWhiteBorders",
                     {4000, 3000},
                     kTenByFifteen,
                     kBorders,
                     {15200, 10200},
                     {0, 0, 1795, 1205},
                     {94, 0, 1701, 1205},
                     {},
                     {0, 0, 1607, 1205},
                     {0, 0, 4000, 3000},
                     {},
                     true,
                     false,
                     1000,
                     {1795, 1205}},
        // A portrait image gets a portrait print; its file is turned to landscape.
        GeometryCase{"PortraitPrintIsUpright",
                     {3000, 4000},
                     kTenByFifteen,
                     kFill,
                     {10200, 15200},
                     {0, 0, 1205, 1795},
                     {-70, 0, 1276, 1795},
                     {-70, 0, 71, 0},
                     {70, 0, 1275, 1795},
                     {156, 0, 2842, 4000},
                     {156, 0, 158, 0},
                     true,
                     false,
                     895,
                     {1795, 1205}},
        GeometryCase{"SquareCountsAsPortrait",
                     {2000, 2000},
                     kTenByFifteen,
                     kFill,
                     {10200, 15200},
                     {0, 0, 1205, 1795},
                     {-295, 0, 1500, 1795},
                     {-295, 0, 295, 0},
                     {295, 0, 1500, 1795},
                     {329, 0, 1671, 2000},
                     {329, 0, 329, 0},
                     true,
                     false,
                     671,
                     {1795, 1205}},
        GeometryCase{"PaperRatioNeedsNoCrop",
                     {1800, 1200},
                     kFourBySix,
                     kFill,
                     {15240, 10160},
                     {0, 0, 1800, 1200},
                     {0, 0, 1800, 1200},
                     {},
                     {0, 0, 1800, 1200},
                     {0, 0, 1800, 1200},
                     {},
                     false,
                     false,
                     1000,
                     {1800, 1200}},
        // A 5:2 panorama within 1.5 to 3 is printed 25 cm long, uncut; the
        // computed 788 rows (fill) and 1968 columns (fit) snap to the canvas.
        GeometryCase{"PanoramaFollowsItsRatio",
                     {5000, 2000},
                     kPanorama,
                     kFillVariable,
                     {25000, 10000},
                     {0, 0, 1969, 787},
                     {0, 0, 1969, 787},
                     {},
                     {0, 0, 1969, 787},
                     {0, 0, 5000, 2000},
                     {},
                     false,
                     true,
                     1000,
                     {1969, 787}},
        GeometryCase{"PanoramaWithoutVariableWidthTakesTheFixedRatio",
                     {5000, 2000},
                     kPanorama,
                     kFill,
                     {30000, 10000},
                     {0, 0, 2362, 787},
                     {0, -79, 2362, 866},
                     {0, -79, 0, 79},
                     {0, 79, 2362, 866},
                     {0, 167, 5000, 1833},
                     {0, 167, 0, 167},
                     true,
                     true,
                     833,
                     {2362, 787}},
        GeometryCase{"PanoramaStopsAtMaxAspectRatio",
                     {8000, 2000},
                     kPanorama,
                     kFillVariable,
                     {30000, 10000},
                     {0, 0, 2362, 787},
                     {-393, 0, 2755, 787},
                     {-393, 0, 393, 0},
                     {393, 0, 2755, 787},
                     {999, 0, 7001, 2000},
                     {999, 0, 999, 0},
                     true,
                     false,
                     750,
                     {2362, 787}},
        GeometryCase{"PanoramaStartsAtMinAspectRatio",
                     {4000, 3000},
                     kPanorama,
                     kFillVariable,
                     {15000, 10000},
                     {0, 0, 1181, 787},
                     {0, -49, 1181, 837},
                     {0, -49, 0, 50},
                     {0, 49, 1181, 836},
                     {0, 166, 4000, 2831},
                     {0, 166, 0, 169},
                     true,
                     true,
                     888,
                     {1181, 787}},
        GeometryCase{"VariableWidthIgnoredOnAFixedProduct",
                     {4000, 3000},
                     kTenByFifteen,
                     kFillVariable,
                     {15200, 10200},
                     {0, 0, 1795, 1205},
                     {0, -70, 1795, 1276},
                     {0, -70, 0, 71},
                     {0, 70, 1795, 1275},
                     {0, 156, 4000, 2842},
                     {0, 156, 0, 158},
                     true,
                     false,
                     895,
                     {1795, 1205}},
        // 15:1 is inside the product's 1:20 but a print never passes 1:10.
        GeometryCase{"RatioStopsAtTen",
                     {15000, 1000},
                     kStrip,
                     kFillVariable,
                     {10000, 1000},
                     {0, 0, 1000, 100},
                     {-250, 0, 1250, 100},
                     {-250, 0, 250, 0},
                     {250, 0, 1250, 100},
                     {2500, 0, 12500, 1000},
                     {2500, 0, 2500, 0},
                     true,
                     false,
                     667,
                     {1000, 100}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

struct FailureCase {
    std::string name;
    IntSize image;
    ProductGeometry product;
    PrintOptions options;
    GeometryStatus status;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PrintGeometryFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(PrintGeometryFailureTest, ReportsAndLeavesTheResult) {
    const FailureCase& c = GetParam();
    PrintGeometry g;
    g.canvas = {1, 2, 3, 4};
    EXPECT_EQ(PrintGeometry::Compute(c.image, c.product, c.options, &g), c.status);
    EXPECT_EQ(g.canvas, (IntRect{1, 2, 3, 4}));
    EXPECT_STRNE(GeometryStatusText(c.status), "");
}

ProductGeometry With(ProductGeometry p, std::int32_t widthHiRes, std::int32_t heightHiRes,
                     std::int32_t dpi) {
    p.widthHiRes = widthHiRes;
    p.heightHiRes = heightHiRes;
    p.optimalDpi = dpi;
    return p;
}

INSTANTIATE_TEST_SUITE_P(Cases, PrintGeometryFailureTest,
                         testing::Values(FailureCase{"ImageWithoutWidth",
                                                     {0, 3000},
                                                     kTenByFifteen,
                                                     kFill,
                                                     GeometryStatus::EmptyImage},
                                         FailureCase{"ImageWithNegativeHeight",
                                                     {4000, -1},
                                                     kTenByFifteen,
                                                     kFill,
                                                     GeometryStatus::EmptyImage},
                                         FailureCase{"ProductWithoutShortSide",
                                                     {4000, 3000},
                                                     With(kTenByFifteen, 15200, 0, 300),
                                                     kFill,
                                                     GeometryStatus::EmptyProductSize},
                                         FailureCase{"ProductWithNegativeLongSide",
                                                     {4000, 3000},
                                                     With(kTenByFifteen, -15200, 10200, 300),
                                                     kFill,
                                                     GeometryStatus::EmptyProductSize},
                                         FailureCase{"ProductWithoutResolution",
                                                     {4000, 3000},
                                                     With(kTenByFifteen, 15200, 10200, 0),
                                                     kFill,
                                                     GeometryStatus::BadOptimalDpi},
                                         // 0.03 by 0.02 mm at 300 dpi rounds to no pixel at all.
                                         FailureCase{"PrintSmallerThanAPixel",
                                                     {4000, 3000},
                                                     With(kTenByFifteen, 3, 2, 300),
                                                     kFill,
                                                     GeometryStatus::EmptyCanvas},
                                         FailureCase{"LongSidePasses32Bits",
                                                     {10, 1},
                                                     With(kPanorama, 10, 1'000'000'000, 200),
                                                     kFillVariable,
                                                     GeometryStatus::TooLarge},
                                         FailureCase{"CanvasPasses32Bits",
                                                     {4, 3},
                                                     With(kTenByFifteen, kMax, kMax, kMax),
                                                     kFill,
                                                     GeometryStatus::TooLarge},
                                         FailureCase{"FilledPlacementPasses32Bits",
                                                     {10, 1},
                                                     With(kTenByFifteen, kMax, kMax, 300),
                                                     kFill,
                                                     GeometryStatus::TooLarge}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                             return info.param.name;
                         });

TEST(PrintGeometryTest, MissingResultIsReportedFirst) {
    EXPECT_EQ(PrintGeometry::Compute({0, 0}, ProductGeometry{}, kFill, nullptr),
              GeometryStatus::MissingResult);
}

// The flags answer "would switching change anything", so they must agree
// with a second computation made with the option switched.
TEST(PrintGeometryTest, FlagsAgreeWithTheSwitchedComputation) {
    const IntSize images[] = {{4000, 3000}, {5000, 2000}, {8000, 2000}, {1800, 1200}, {1200, 1800}};
    const ProductGeometry products[] = {kTenByFifteen, kFourBySix, kPanorama};
    for (const IntSize image : images) {
        for (const ProductGeometry& product : products) {
            for (const PrintOptions options : {kFill, kBorders, kFillVariable}) {
                PrintGeometry g, borders, width;
                ASSERT_EQ(PrintGeometry::Compute(image, product, options, &g), GeometryStatus::Ok);
                PrintOptions switched = options;
                switched.whiteBorders = !switched.whiteBorders;
                ASSERT_EQ(PrintGeometry::Compute(image, product, switched, &borders),
                          GeometryStatus::Ok);
                switched = options;
                switched.useVariableWidth = !switched.useVariableWidth;
                ASSERT_EQ(PrintGeometry::Compute(image, product, switched, &width),
                          GeometryStatus::Ok);
                EXPECT_EQ(g.whiteBordersMatter, borders.placement != g.placement)
                    << image.cx << "x" << image.cy;
                EXPECT_EQ(g.variableWidthMatters, width.canvas != g.canvas)
                    << image.cx << "x" << image.cy;
            }
        }
    }
}

// The printed part of a cut photo moves to where it is asked, whole pixels, the same size;
// a photo printed whole does not move.
TEST(PrintGeometryTest, APlacedCropMovesThePrintedPartAndKeepsItsSize) {
    // The clip's left and top afterwards: kFar at the far edge, kAsComputed unmoved.
    constexpr std::int32_t kFar = -1, kAsComputed = -2;
    struct Case {
        IntSize image;
        PrintOptions options;
        double x, y;
        std::int32_t left, top;
    } cases[] = {
        {{5000, 2000}, kFill, 0.0, 0.5, 0, 0},           // a wide photo, its left part
        {{5000, 2000}, kFill, 1.0, 0.5, kFar, 0},        // its right part
        {{2000, 5000}, kFill, 0.5, 0.0, 0, 0},           // a tall photo, its top
        {{2000, 5000}, kFill, 0.5, 1.0, 0, kFar},        // its bottom
        {{5000, 2000}, kFill, 0.5, 0.5, kAsComputed, 0}, // the middle: where Compute puts it
        {{5000, 2000}, kBorders, 0.0, 0.0, 0, 0},        // printed whole: nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image.cx) + "x" + std::to_string(c.image.cy) + " at " +
                     std::to_string(c.x) + "," + std::to_string(c.y));
        PrintGeometry g;
        ASSERT_EQ(PrintGeometry::Compute(c.image, kTenByFifteen, c.options, &g),
                  GeometryStatus::Ok);
        const PrintGeometry computed = g;
        g.PlaceCrop(c.x, c.y);
        EXPECT_EQ(g.clipRect.Width(), computed.clipRect.Width());
        EXPECT_EQ(g.clipRect.Height(), computed.clipRect.Height());
        auto expected = [&](std::int32_t want, std::int32_t side, std::int64_t clip,
                            std::int32_t asComputed) {
            return want == kFar          ? static_cast<std::int32_t>(side - clip)
                   : want == kAsComputed ? asComputed
                                         : want;
        };
        EXPECT_EQ(g.clipRect.left,
                  expected(c.left, c.image.cx, computed.clipRect.Width(), computed.clipRect.left));
        EXPECT_EQ(g.clipRect.top,
                  expected(c.top, c.image.cy, computed.clipRect.Height(), computed.clipRect.top));
        EXPECT_EQ(g.visibleRect.Width(), computed.visibleRect.Width());
        EXPECT_EQ(g.cropAmounts.left + g.cropAmounts.right,
                  computed.cropAmounts.left + computed.cropAmounts.right);
        EXPECT_EQ(g.canvas, computed.canvas);
        EXPECT_EQ(g.PrintedSharePerMille(), computed.PrintedSharePerMille());
    }
}

} // namespace
// Both clients: the sides as the photo lies, in centimetres, one decimal.
TEST(PrintSizeTextTest, WidthFirstInCentimetres) {
    struct Case {
        IntSize size;
        char point;
        const char* text;
    } cases[] = {{{15240, 10160}, '.', "15.2 x 10.2 cm"},
                 {{10160, 15240}, '.', "10.2 x 15.2 cm"},
                 {{75000, 50000}, ',', "75,0 x 50,0 cm"},
                 {{8949, 12751}, '.', "8.9 x 12.8 cm"}};
    for (const Case& c : cases)
        EXPECT_EQ(PrintSizeText(c.size, c.point), c.text);
}

} // namespace orbisend

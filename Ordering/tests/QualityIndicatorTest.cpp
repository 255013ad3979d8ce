#include "orbisend/ordering/QualityIndicator.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace orbisend {
namespace {

// Exactly 4 x 6 inches, so an image's resolution is easy to read off:
// 1350 pixels over the 6-inch side are 225 dpi.
ProductGeometry FourBySixAt(std::int32_t dpi) {
    return ProductGeometry{152, 102, 15240, 10160, dpi, false, 1.5, 1.5};
}

struct QualityCase {
    std::string name;
    IntSize image;
    std::int32_t optimalDpi;
    bool whiteBorders;
    std::int32_t quality;
};

void PrintTo(const QualityCase& c, std::ostream* os) {
    *os << c.name;
}

class QualityIndicatorTest : public testing::TestWithParam<QualityCase> {};

TEST_P(QualityIndicatorTest, RatesTheResolution) {
    const QualityCase& c = GetParam();
    PrintGeometry g;
    ASSERT_EQ(
        PrintGeometry::Compute(c.image, FourBySixAt(c.optimalDpi), {c.whiteBorders, false}, &g),
        GeometryStatus::Ok);
    std::int32_t quality = -1;
    ASSERT_EQ(QualityIndicator::Compute(g, &quality), GeometryStatus::Ok);
    EXPECT_EQ(quality, c.quality);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QualityIndicatorTest,
    testing::Values(QualityCase{"AtThreeQuarters", {1350, 900}, 300, false, 100},
                    // 224 dpi: (224 − 75) × 100 / 225 = 66.2.
                    QualityCase{"JustBelowThreeQuarters", {1344, 896}, 300, false, 66},
                    QualityCase{"WellAboveOptimal", {5400, 3600}, 300, false, 100},
                    QualityCase{"AtOneQuarter", {450, 300}, 300, false, 0},
                    QualityCase{"BelowOneQuarter", {300, 200}, 300, false, 0},
                    // 4:3 filling the paper spans its width: 1200 px over 6 in = 200 dpi.
                    QualityCase{"FillRatesTheSpanningWidth", {1200, 900}, 300, false, 56},
                    // With white borders the height spans: 900 px over 4 in = 225 dpi.
                    QualityCase{"WhiteBordersRateTheSpanningHeight", {1200, 900}, 300, true, 100},
                    QualityCase{"PortraitAtThreeQuarters", {900, 1350}, 300, false, 100},
                    QualityCase{"PortraitJustBelowThreeQuarters", {896, 1344}, 300, false, 66},
                    // The thresholds are whole dpi: three quarters of 301 is 225, not 225.75.
                    QualityCase{"ThresholdsUseWholeDpi", {1350, 900}, 301, false, 100}),
    [](const testing::TestParamInfo<QualityCase>& info) { return info.param.name; });

TEST(QualityIndicatorTest, MissingResultIsReportedFirst) {
    EXPECT_EQ(QualityIndicator::Compute(PrintGeometry{}, nullptr), GeometryStatus::MissingResult);
}

TEST(QualityIndicatorTest, GeometryNeverComputedIsRefused) {
    std::int32_t quality = -1;
    EXPECT_EQ(QualityIndicator::Compute(PrintGeometry{}, &quality), GeometryStatus::BadOptimalDpi);
    EXPECT_EQ(quality, -1);
}

// One rule for both clients: a print under a quarter of the product's
// resolution is low; a yellow bar above it is not.
TEST(QualityRuleTest, LowResolutionIsBelowTheLowLimitOnly) {
    struct Case {
        std::int32_t quality;
        bool low;
    } cases[] = {{0, true}, {24, true}, {25, false}, {56, false}, {100, false}};
    for (const Case& c : cases)
        EXPECT_EQ(QualityIndicator::IsLowResolution(c.quality), c.low) << c.quality;
}

} // namespace
} // namespace orbisend

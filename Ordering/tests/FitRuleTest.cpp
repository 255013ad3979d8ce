#include "orbisend/ordering/FitRule.h"

#include <gtest/gtest.h>
#include <limits>
#include <ostream>
#include <string>

namespace orbisend {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

struct FitCase {
    std::string name;
    IntRect container;
    IntSize shape;
    FitMode mode;
    IntRect placement;
    IntEdges margins;
};

void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitRuleTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitRuleTest, PlacesTheShape) {
    const FitCase& c = GetParam();
    FitResult result;
    ASSERT_EQ(FitRule::Place(c.container, c.shape, c.mode, &result), GeometryStatus::Ok);
    EXPECT_EQ(result.placement, c.placement);
    EXPECT_EQ(result.margins, c.margins);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRuleTest,
    testing::Values(
        // A wide shape in a square: fit keeps it whole, fill cuts left and right.
        FitCase{
            "FitWideInSquare", {0, 0, 100, 100}, {200, 100}, FitMode::Fit, {0, 25, 100, 75}, {}},
        FitCase{"FillWideInSquare",
                {0, 0, 100, 100},
                {200, 100},
                FitMode::Fill,
                {-50, 0, 150, 100},
                {-50, 0, 50, 0}},
        // 3:2 in 100 x 66 computes 99 wide (fit) or 67 high (fill): one pixel
        // off the container's side, which it takes.
        FitCase{
            "FitOnePixelShortSnaps", {0, 0, 100, 66}, {3, 2}, FitMode::Fit, {0, 0, 100, 66}, {}},
        FitCase{
            "FillOnePixelOverSnaps", {0, 0, 100, 66}, {3, 2}, FitMode::Fill, {0, 0, 100, 66}, {}},
        // 100 × 3 / 8 = 37.5 rounds up, as MulDiv does.
        FitCase{"HalfPixelRoundsUp", {0, 0, 100, 100}, {8, 3}, FitMode::Fit, {0, 31, 100, 69}, {}},
        // An odd overhang of 3 leaves 1 on the left and 2 on the right.
        FitCase{"OddOverhangGoesRight",
                {0, 0, 100, 100},
                {103, 100},
                FitMode::Fill,
                {-1, 0, 102, 100},
                {-1, 0, 2, 0}},
        FitCase{"TallShapeFillCutsTopAndBottom",
                {0, 0, 100, 50},
                {100, 100},
                FitMode::Fill,
                {0, -25, 100, 75},
                {0, -25, 0, 25}},
        FitCase{"CentredInAnOffsetContainer",
                {10, 20, 110, 70},
                {100, 100},
                FitMode::Fit,
                {35, 20, 85, 70},
                {}},
        FitCase{"MarginsAreRelativeToTheContainer",
                {10, 20, 110, 70},
                {100, 100},
                FitMode::Fill,
                {10, -5, 110, 95},
                {0, -25, 0, 25}}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

struct FitFailureCase {
    std::string name;
    IntRect container;
    IntSize shape;
    FitMode mode;
    GeometryStatus status;
};

void PrintTo(const FitFailureCase& c, std::ostream* os) {
    *os << c.name;
}

class FitRuleFailureTest : public testing::TestWithParam<FitFailureCase> {};

TEST_P(FitRuleFailureTest, ReportsAndLeavesTheResult) {
    const FitFailureCase& c = GetParam();
    FitResult result;
    result.placement = {1, 2, 3, 4};
    EXPECT_EQ(FitRule::Place(c.container, c.shape, c.mode, &result), c.status);
    EXPECT_EQ(result.placement, (IntRect{1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FitRuleFailureTest,
    testing::Values(
        FitFailureCase{
            "EmptyContainer", {10, 10, 10, 50}, {4, 3}, FitMode::Fit, GeometryStatus::EmptyCanvas},
        FitFailureCase{"InvertedContainer",
                       {10, 10, 50, 5},
                       {4, 3},
                       FitMode::Fill,
                       GeometryStatus::EmptyCanvas},
        FitFailureCase{
            "EmptyShape", {0, 0, 100, 100}, {0, 3}, FitMode::Fit, GeometryStatus::EmptyImage},
        FitFailureCase{
            "NegativeShape", {0, 0, 100, 100}, {4, -3}, FitMode::Fill, GeometryStatus::EmptyImage},
        FitFailureCase{"ContainerWiderThan32Bits",
                       {kMin, 0, kMax, 100},
                       {4, 3},
                       FitMode::Fit,
                       GeometryStatus::TooLarge},
        FitFailureCase{"FilledPlacementPasses32Bits",
                       {0, 0, kMax, kMax},
                       {2, 1},
                       FitMode::Fill,
                       GeometryStatus::TooLarge},
        FitFailureCase{"PlacementCoordinatesPass32Bits",
                       {kMax - 100, 0, kMax, 100},
                       {2, 1},
                       FitMode::Fill,
                       GeometryStatus::TooLarge}),
    [](const testing::TestParamInfo<FitFailureCase>& info) { return info.param.name; });

TEST(FitRuleTest, MissingResultIsReportedFirst) {
    EXPECT_EQ(FitRule::Place({}, {}, FitMode::Fit, nullptr), GeometryStatus::MissingResult);
}

} // namespace
} // namespace orbisend

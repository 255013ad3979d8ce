#include "orbisend/ordering/PrintGeometry.h"

#include "orbisend/ordering/FitRule.h"
#include "orbisend/ordering/GeometryMath.h"

#include <algorithm>
#include <cmath>

namespace orbisend {

using geometry_math::kMaxSide;
using geometry_math::Nearest;
using geometry_math::RoundedQuotient;

namespace {

constexpr std::int64_t kHundredthsMmPerInch = 2540;
constexpr double kRatioScale = 10000.0;
constexpr double kSmallestRatio = 0.1;
constexpr double kLargestRatio = 10.0;

struct PrintShape {
    IntSize printSize;
    IntRect canvas;
};

// The print takes the image's ratio of long to short side within the
// product's limits: one fixed ratio, or a range on a variable-width
// product. Ratios are compared to four decimals so that an image a hair off
// the paper's ratio keeps its own.
double PrintRatio(IntSize image, const ProductGeometry& product, bool useVariableWidth) {
    double lower = static_cast<double>(product.widthHiRes) / product.heightHiRes;
    double upper = lower;
    if (useVariableWidth && product.hasVariableWidth) {
        lower = product.minAspectRatio;
        upper = product.maxAspectRatio;
    }
    const bool portrait = image.cx <= image.cy;
    double ratio = portrait ? static_cast<double>(image.cy) / image.cx
                            : static_cast<double>(image.cx) / image.cy;
    const double scaled = Nearest(ratio * kRatioScale);
    if (scaled < Nearest(lower * kRatioScale)) {
        ratio = lower;
    } else if (scaled > Nearest(upper * kRatioScale)) {
        ratio = upper;
    }
    // A NaN limit never compares true above, so ratio is a number here.
    return std::clamp(ratio, kSmallestRatio, kLargestRatio);
}

std::int64_t CanvasSide(std::int64_t dpi, std::int64_t hundredthsMm) {
    return RoundedQuotient(dpi * hundredthsMm, kHundredthsMmPerInch);
}

GeometryStatus ComputePrintShape(IntSize image, const ProductGeometry& product,
                                 bool useVariableWidth, PrintShape* shape) {
    const double ratio = PrintRatio(image, product, useVariableWidth);
    const std::int64_t shortSide = product.heightHiRes;
    const double longSide = Nearest(static_cast<double>(shortSide) * ratio);
    if (longSide > static_cast<double>(kMaxSide)) {
        return GeometryStatus::TooLarge;
    }
    const bool portrait = image.cx <= image.cy;
    const auto longValue = static_cast<std::int32_t>(longSide);
    const auto shortValue = static_cast<std::int32_t>(shortSide);
    const IntSize printSize =
        portrait ? IntSize{shortValue, longValue} : IntSize{longValue, shortValue};

    const std::int64_t canvasWidth = CanvasSide(product.optimalDpi, printSize.cx);
    const std::int64_t canvasHeight = CanvasSide(product.optimalDpi, printSize.cy);
    if (canvasWidth > kMaxSide || canvasHeight > kMaxSide) {
        return GeometryStatus::TooLarge;
    }
    if (canvasWidth == 0 || canvasHeight == 0) {
        return GeometryStatus::EmptyCanvas;
    }
    shape->printSize = printSize;
    shape->canvas = {0, 0, static_cast<std::int32_t>(canvasWidth),
                     static_cast<std::int32_t>(canvasHeight)};
    return GeometryStatus::Ok;
}

FitMode ModeFor(bool whiteBorders) {
    return whiteBorders ? FitMode::Fit : FitMode::Fill;
}

std::int32_t Scaled(double scale, std::int32_t value) {
    return static_cast<std::int32_t>(Nearest(scale * value));
}

} // namespace

namespace {

// The printed part of the image and what is cut, from where the image lies on the canvas.
void ClipFromPlacement(PrintGeometry* g) {
    const std::int32_t imageWidth = static_cast<std::int32_t>(g->imageRect.Width());
    const std::int32_t imageHeight = static_cast<std::int32_t>(g->imageRect.Height());
    const auto placedWidth = static_cast<std::int32_t>(g->placement.Width());
    const auto placedHeight = static_cast<std::int32_t>(g->placement.Height());
    g->visibleRect = {-g->cropMargins.left, -g->cropMargins.top, placedWidth - g->cropMargins.right,
                      placedHeight - g->cropMargins.bottom};

    const double sx = static_cast<double>(imageWidth) / placedWidth;
    const double sy = static_cast<double>(imageHeight) / placedHeight;
    g->clipRect = {Scaled(sx, g->visibleRect.left), Scaled(sy, g->visibleRect.top),
                   Scaled(sx, g->visibleRect.right), Scaled(sy, g->visibleRect.bottom)};
    g->cropAmounts = {g->clipRect.left, g->clipRect.top, imageWidth - g->clipRect.right,
                      imageHeight - g->clipRect.bottom};
}

// Where along `free` pixels a position from 0 to 1 lies, in whole pixels.
std::int32_t Along(std::int64_t free, double at) {
    if (free <= 0)
        return 0;
    return static_cast<std::int32_t>(std::llround(std::clamp(at, 0.0, 1.0) * free));
}

} // namespace

void PrintGeometry::PlaceCrop(double x, double y) {
    const std::int64_t clipWidth = clipRect.Width(), clipHeight = clipRect.Height();
    const std::int32_t left = imageRect.left + Along(imageRect.Width() - clipWidth, x);
    const std::int32_t top = imageRect.top + Along(imageRect.Height() - clipHeight, y);
    const std::int32_t dx = left - clipRect.left, dy = top - clipRect.top;
    if (dx == 0 && dy == 0)
        return;
    // The printed part moves in image pixels, keeping its size to the pixel; the image on
    // the canvas moves the other way, in canvas pixels.
    clipRect = {left, top, left + static_cast<std::int32_t>(clipWidth),
                top + static_cast<std::int32_t>(clipHeight)};
    cropAmounts = {clipRect.left - imageRect.left, clipRect.top - imageRect.top,
                   imageRect.right - clipRect.right, imageRect.bottom - clipRect.bottom};
    const auto px = static_cast<std::int32_t>(
        std::llround(dx * static_cast<double>(placement.Width()) / imageRect.Width()));
    const auto py = static_cast<std::int32_t>(
        std::llround(dy * static_cast<double>(placement.Height()) / imageRect.Height()));
    placement = {placement.left - px, placement.top - py, placement.right - px,
                 placement.bottom - py};
    visibleRect = {visibleRect.left + px, visibleRect.top + py, visibleRect.right + px,
                   visibleRect.bottom + py};
    const auto placedWidth = static_cast<std::int32_t>(placement.Width());
    const auto placedHeight = static_cast<std::int32_t>(placement.Height());
    cropMargins = {-visibleRect.left, -visibleRect.top, placedWidth - visibleRect.right,
                   placedHeight - visibleRect.bottom};
}

GeometryStatus PrintGeometry::Compute(IntSize image, const ProductGeometry& product,
                                      const PrintOptions& options, PrintGeometry* result) {
    if (!result) {
        return GeometryStatus::MissingResult;
    }
    if (image.cx <= 0 || image.cy <= 0) {
        return GeometryStatus::EmptyImage;
    }
    if (product.widthHiRes <= 0 || product.heightHiRes <= 0) {
        return GeometryStatus::EmptyProductSize;
    }
    if (product.optimalDpi <= 0) {
        return GeometryStatus::BadOptimalDpi;
    }

    PrintShape shape;
    GeometryStatus status = ComputePrintShape(image, product, options.useVariableWidth, &shape);
    if (status != GeometryStatus::Ok) {
        return status;
    }
    FitResult fitted;
    status = FitRule::Place(shape.canvas, image, ModeFor(options.whiteBorders), &fitted);
    if (status != GeometryStatus::Ok) {
        return status;
    }

    PrintGeometry g;
    g.imageRect = {0, 0, image.cx, image.cy};
    g.optimalDpi = product.optimalDpi;
    g.whiteBorders = options.whiteBorders;
    g.useVariableWidth = options.useVariableWidth;
    g.printSize = shape.printSize;
    g.canvas = shape.canvas;
    g.placement = fitted.placement;
    g.cropMargins = fitted.margins;

    ClipFromPlacement(&g);

    // An alternative that cannot be computed is not offered as a change.
    PrintShape otherShape;
    const GeometryStatus otherWidth =
        ComputePrintShape(image, product, !options.useVariableWidth, &otherShape);
    g.variableWidthMatters = otherWidth == GeometryStatus::Ok && otherShape.canvas != g.canvas;
    FitResult otherFit;
    const GeometryStatus otherBorders =
        FitRule::Place(g.canvas, image, ModeFor(!options.whiteBorders), &otherFit);
    g.whiteBordersMatter = otherBorders == GeometryStatus::Ok && otherFit.placement != g.placement;

    *result = g;
    return GeometryStatus::Ok;
}

std::int32_t PrintGeometry::PrintedSharePerMille() const {
    const double canvasArea = static_cast<double>(canvas.Width()) * canvas.Height();
    const double placementArea = static_cast<double>(placement.Width()) * placement.Height();
    if (placementArea <= 0.0 || canvasArea >= placementArea) {
        return 1000;
    }
    return static_cast<std::int32_t>(Nearest(canvasArea * 1000.0 / placementArea));
}

IntSize PrintGeometry::PrintFileSize() const {
    const auto width = static_cast<std::int32_t>(canvas.Width());
    const auto height = static_cast<std::int32_t>(canvas.Height());
    return width < height ? IntSize{height, width} : IntSize{width, height};
}

} // namespace orbisend

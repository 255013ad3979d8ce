#include "orbisend/ordering/QualityIndicator.h"

#include "orbisend/ordering/FitRule.h"
#include "orbisend/ordering/GeometryMath.h"

namespace orbisend {

using geometry_math::Nearest;

GeometryStatus QualityIndicator::Compute(const PrintGeometry& geometry, std::int32_t* quality) {
    if (!quality) {
        return GeometryStatus::MissingResult;
    }
    const std::int64_t optimal = geometry.optimalDpi;
    if (optimal <= 0) {
        return GeometryStatus::BadOptimalDpi;
    }
    if (geometry.printSize.cx <= 0 || geometry.printSize.cy <= 0) {
        return GeometryStatus::EmptyProductSize;
    }
    const IntSize image{static_cast<std::int32_t>(geometry.imageRect.Width()),
                        static_cast<std::int32_t>(geometry.imageRect.Height())};
    FitResult fitted;
    const FitMode mode = geometry.whiteBorders ? FitMode::Fit : FitMode::Fill;
    const GeometryStatus status = FitRule::Place(geometry.canvas, image, mode, &fitted);
    if (status != GeometryStatus::Ok) {
        return status;
    }

    // The side that spans the print exactly tells the resolution; in fill
    // mode the other side is cut, in fit mode it leaves white borders.
    const bool widthSpans = fitted.placement.Width() == geometry.canvas.Width();
    const double pixels = widthSpans ? image.cx : image.cy;
    const double inches = (widthSpans ? geometry.printSize.cx : geometry.printSize.cy) / 2540.0;
    const double dpi = pixels / inches;

    const std::int64_t good = optimal * 75 / 100;
    const std::int64_t poor = optimal * 25 / 100;
    if (dpi >= static_cast<double>(good)) {
        *quality = 100;
    } else if (dpi <= static_cast<double>(poor)) {
        *quality = 0;
    } else {
        *quality = static_cast<std::int32_t>(Nearest((dpi - static_cast<double>(poor)) * 100.0 /
                                                     static_cast<double>(optimal - poor)));
    }
    return GeometryStatus::Ok;
}

} // namespace orbisend

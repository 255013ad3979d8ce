// The print geometry of one order item: how big the print is, the canvas it
// is rendered on at the product's optimal resolution, where the image lies
// on that canvas and which part of the image is printed. Plain values in and
// out, so the program and the headless client compute the same prints.
#pragma once

#include "orbisend/ordering/GeometryStatus.h"
#include "orbisend/ordering/GeometryTypes.h"

#include <cstdint>

namespace orbisend {

// A product's values as its catalogue object's properties report them.
// Mind the catalogue's crosswise naming: copy the *property* values
// (get_WidthHiRes into widthHiRes, and so on), never the XML children.
struct ProductGeometry {
    std::int32_t width = 0;       // nominal long side in mm, for display only
    std::int32_t height = 0;      // nominal short side in mm, for display only
    std::int32_t widthHiRes = 0;  // print long side in 1/100 mm
    std::int32_t heightHiRes = 0; // print short side in 1/100 mm
    std::int32_t optimalDpi = 0;
    bool hasVariableWidth = false;
    double minAspectRatio = 0.0; // long side / short side, variable width only
    double maxAspectRatio = 0.0;
};

struct PrintOptions {
    bool whiteBorders = false;     // whole image with white borders, else fill the paper
    bool useVariableWidth = false; // follow the image's ratio on a variable-width product
};

struct PrintGeometry {
    // What the geometry was computed from.
    IntRect imageRect; // 0, 0, image width, image height
    std::int32_t optimalDpi = 0;
    bool whiteBorders = false;
    bool useVariableWidth = false;

    IntRect clipRect;                  // image pixels that will be printed
    IntEdges cropAmounts;              // image pixels cut at each edge
    IntRect placement;                 // the whole image on the canvas, may pass it
    IntRect visibleRect;               // printed part of the placement, relative to it
    IntEdges cropMargins;              // canvas pixels by which the placement passes the canvas
    IntRect canvas;                    // 0, 0, canvas width, canvas height
    IntSize printSize;                 // 1/100 mm, oriented like the image
    bool whiteBordersMatter = false;   // switching whiteBorders moves the image
    bool variableWidthMatters = false; // switching useVariableWidth changes the canvas

    // Run when an item is made and whenever its product or options change.
    // The result is written only on success.
    static GeometryStatus Compute(IntSize image, const ProductGeometry& product,
                                  const PrintOptions& options, PrintGeometry* result);

    // Where the printed part of a cut image lies: `x` and `y` from 0 (its left or top
    // edge) to 1 (its right or bottom edge); Compute gives 0.5, 0.5, the middle. An image
    // that is not cut along an axis does not move along it.
    void PlaceCrop(double x, double y);

    // Printed share of the image in per mille: 1000 unless the image is cut.
    std::int32_t PrintedSharePerMille() const;

    // Pixel size of the print file: print files are always landscape, so a
    // portrait canvas is turned a quarter.
    IntSize PrintFileSize() const;
};

} // namespace orbisend

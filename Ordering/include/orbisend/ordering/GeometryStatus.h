// Why a print geometry could not be computed. The geometry is plain code
// shared with the headless client, so it reports its own small set of
// reasons instead of the component runtime's status codes.
#pragma once

namespace orbisend {

enum class GeometryStatus {
    Ok,
    MissingResult,    // no place for the result was given
    EmptyImage,       // the image (or the shape to fit) has no pixels
    EmptyProductSize, // the product's print size is not positive
    BadOptimalDpi,    // the product's optimal resolution is not positive
    EmptyCanvas,      // the print is too small to hold one pixel, or no container
    TooLarge,         // a size passes the 32-bit range
};

// One English line for logs and the command line.
const char* GeometryStatusText(GeometryStatus status);

} // namespace orbisend

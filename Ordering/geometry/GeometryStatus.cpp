#include "orbisend/ordering/GeometryStatus.h"

namespace orbisend {

const char* GeometryStatusText(GeometryStatus status) {
    switch (status) {
    case GeometryStatus::Ok:
        return "the print geometry was computed";
    case GeometryStatus::MissingResult:
        return "no place was given for the print geometry";
    case GeometryStatus::EmptyImage:
        return "the image has no pixels";
    case GeometryStatus::EmptyProductSize:
        return "the product has no print size";
    case GeometryStatus::BadOptimalDpi:
        return "the product's optimal resolution is not a positive number";
    case GeometryStatus::EmptyCanvas:
        return "the print is too small to hold a single pixel at the product's resolution";
    case GeometryStatus::TooLarge:
        return "the print is too large to be computed";
    }
    return "unknown print geometry failure";
}

} // namespace orbisend

// How both clients write a print's size: its sides as the photo lies (width
// first), in centimetres with one decimal, "15.2 x 10.2 cm".
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <string>

namespace orbisend {

// `hundredthsOfMm` as PrintGeometry::printSize holds it; `decimalPoint` the
// user's (a comma in German).
std::string PrintSizeText(IntSize hundredthsOfMm, char decimalPoint = '.');

} // namespace orbisend

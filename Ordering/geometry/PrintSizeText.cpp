#include "orbisend/ordering/PrintSizeText.h"

#include <cstdlib>

namespace orbisend {

namespace {

// Tenths of a centimetre, rounded half up: 15240 (1/100 mm) is 15.2 cm.
std::string Centimetres(std::int32_t hundredthsOfMm, char decimalPoint) {
    const std::int64_t tenths = (std::int64_t{hundredthsOfMm} + 50) / 100;
    return std::to_string(tenths / 10) + decimalPoint + std::to_string(std::llabs(tenths % 10));
}

} // namespace

std::string PrintSizeText(IntSize hundredthsOfMm, char decimalPoint) {
    return Centimetres(hundredthsOfMm.cx, decimalPoint) + " x " +
           Centimetres(hundredthsOfMm.cy, decimalPoint) + " cm";
}

} // namespace orbisend

// The caption lines of a thumbnail cell: the quantity, the product name with
// its variable-width or cropped mark, and the paper line with the print's
// size and the share of the image it prints.
#pragma once

#include "orbisend/ordering/GeometryTypes.h"

#include <QString>
#include <cstdint>

namespace orbisend {

struct CaptionStrings {
    QString print;         // 390
    QString uses;          // 391
    QString variableWidth; // 392
    QString cropped;       // 394
};

class CellCaptions {
public:
    static QString Quantity(std::uint32_t quantity);
    static QString ProductName(const QString& name, bool useVariableWidth,
                               std::int32_t printedSharePerMille, const CaptionStrings& strings);
    // `printSize` in 1/100 mm, oriented like the image; the height comes
    // first, as the paper is held.
    static QString PaperLine(IntSize printSize, std::int32_t printedSharePerMille,
                             const CaptionStrings& strings);
};

} // namespace orbisend

/*
 * Builds a thumbnail cell's caption texts as pure functions. The translated words come in through
 * CaptionStrings, sizes in hundredths of a millimetre and shares in per mille, and nothing is kept
 * between calls.
 */
#include "view/CellCaptions.h"

namespace orbisend {

namespace {

// Adding half a millimetre before the division rounds to nearest for sizes of zero and up: 10160
// becomes 102 and 15240 becomes 152.
std::int32_t WholeMillimetres(std::int32_t hundredths) {
    return (hundredths + 50) / 100;
}

} // namespace

QString CellCaptions::Quantity(std::uint32_t quantity) {
    return QStringLiteral("%1x").arg(quantity);
}

QString CellCaptions::ProductName(const QString& name, bool useVariableWidth,
                                  std::int32_t printedSharePerMille,
                                  const CaptionStrings& strings) {
    // Variable width is tested first, so a name carries at most one mark, even when less than the
    // whole image prints.
    if (useVariableWidth)
        return name + QLatin1Char(' ') + strings.variableWidth;
    if (printedSharePerMille < 1000)
        return name + QLatin1Char(' ') + strings.cropped;
    return name;
}

QString CellCaptions::PaperLine(IntSize printSize, std::int32_t printedSharePerMille,
                                const CaptionStrings& strings) {
    // A share of 889 splits into 88 and 9 and reads 88.9%; 750 leaves no tenths and reads 75%.
    const std::int32_t percent = printedSharePerMille / 10;
    const std::int32_t tenths = printedSharePerMille % 10;
    const QString share = tenths == 0 ? QStringLiteral("%1%").arg(percent)
                                      : QStringLiteral("%1.%2%").arg(percent).arg(tenths);
    // One pass, so that a translated word holding "%" is left as it is.
    return QStringLiteral("%1 %2 x %3 mm %4 %5")
        .arg(strings.print, QString::number(WholeMillimetres(printSize.cy)),
             QString::number(WholeMillimetres(printSize.cx)), strings.uses, share);
}

} // namespace orbisend

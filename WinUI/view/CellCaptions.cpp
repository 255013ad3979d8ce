#include "view/CellCaptions.h"

#include "orbisend/ordering/PrintSizeText.h"

#include <QLocale>

namespace orbisend {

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
    const std::int32_t percent = printedSharePerMille / 10;
    const std::int32_t tenths = printedSharePerMille % 10;
    const QString share = tenths == 0 ? QStringLiteral("%1%").arg(percent)
                                      : QStringLiteral("%1.%2%").arg(percent).arg(tenths);
    // The headless client's words for the size, in the user's decimals; one
    // pass, so that a translated word holding "%" is left as it is.
    const QChar point = QLocale().decimalPoint().front();
    const QString size = QString::fromStdString(
        PrintSizeText(printSize, point.unicode() < 0x80 ? char(point.unicode()) : '.'));
    return QStringLiteral("%1 %2 %3 %4").arg(strings.print, size, strings.uses, share);
}

} // namespace orbisend

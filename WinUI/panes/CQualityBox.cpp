#include "CQualityBox.h"

#include "resources/PaletteContrast.h"

#include <QPainter>
#include <algorithm>

namespace orbisend {

CQualityBox::CQualityBox(QString label, QWidget* parent)
    : QWidget(parent), label_(std::move(label)) {
    setObjectName(QStringLiteral("1104"));
    setAccessibleName(label_);
    setEnabled(false);
}

void CQualityBox::SetQuality(std::optional<int> value) {
    value_ = value ? std::clamp(*value, 0, 100) : 0;
    text_ = value ? QStringLiteral("%1 %2%").arg(label_).arg(value_) : QString();
    setEnabled(value.has_value());
    setAccessibleName(value ? text_ : label_);
    update();
}

QColor CQualityBox::BarColour(int value) {
    if (value >= 75)
        return QColor(0, 255, 0);
    if (value < 25)
        return QColor(255, 0, 0);
    return QColor(255, 240, 0);
}

QColor CQualityBox::Background() const {
    const QColor face = palette().color(QPalette::Active, QPalette::Button);
    const QColor light = palette().color(QPalette::Active, QPalette::Highlight);
    auto mix = [](int a, int b) { return a + (b - a) * 60 / 100; };
    return QColor(mix(face.red(), light.red()), mix(face.green(), light.green()),
                  mix(face.blue(), light.blue()));
}

QSize CQualityBox::sizeHint() const {
    return {120, fontMetrics().height() + 8};
}

void CQualityBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background = Background();
    painter.fillRect(rect(), background);
    // A flat sunken edge: one line in the shadow colour.
    painter.setPen(palette().color(QPalette::Active, QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!isEnabled())
        return;

    const QRect inner = rect().adjusted(2, 2, -2, -2);
    const int percent = std::max(value_, kMinimumBarPercent);
    // Right edge as an exclusive coordinate, like the box's own.
    const int barRight = (inner.right() + 1) * percent / 100;
    const QRect bar(inner.topLeft(), QPoint(std::max(barRight - 1, inner.left()), inner.bottom()));
    const QColor barColour = BarColour(value_);
    painter.fillRect(bar, barColour);

    // The bar's colours are fixed whatever the palette: its part of the
    // text takes black or white, whichever reads on it; the rest follows
    // the palette, as the background does.
    const QColor black(Qt::black), white(Qt::white);
    painter.setPen(ContrastRatio(black, barColour) >= ContrastRatio(white, barColour) ? black
                                                                                      : white);
    painter.setClipRect(bar);
    painter.drawText(rect(), Qt::AlignCenter, text_);
    painter.setPen(palette().color(QPalette::Active, QPalette::ButtonText));
    painter.setClipRegion(QRegion(rect()).subtracted(bar));
    painter.drawText(rect(), Qt::AlignCenter, text_);
}

} // namespace orbisend

#include "resources/PaletteContrast.h"

#include <cmath>

namespace orbisend {

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Where black and white text read equally well: contrast to black equals
// contrast to white at this luminance.
const double kEvenLuminance = std::sqrt(1.05 * 0.05) - 0.05;

// Exponent of the lightness curve for pictures on dark backgrounds.
constexpr double kLift = 0.6;

} // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QColor& background) {
    return RelativeLuminance(background) < kEvenLuminance;
}

QImage PictureForBackground(const QImage& picture, const QColor& background) {
    if (picture.isNull() || !IsDark(background))
        return picture;
    QImage turned = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < turned.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(turned.scanLine(y));
        for (int x = 0; x < turned.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            const QColor hsl = QColor::fromRgba(line[x]).toHsl();
            // Turned over and then lifted: mid-tone inks such as red come
            // out light enough to stand on the background, fills that were
            // light stay dark.
            const double turned = 1.0 - hsl.lightnessF();
            const int lightness = static_cast<int>(std::lround(255 * std::pow(turned, kLift)));
            line[x] =
                QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), lightness, hsl.alpha()).rgba();
        }
    }
    return turned;
}

QColor ErrorTextColour(const QColor& background) {
    return IsDark(background) ? QColor(0xff, 0x8a, 0x80) : QColor(0xb0, 0x00, 0x20);
}

} // namespace orbisend

// Colours and pictures that stay readable whatever palette the desktop
// gives: light ones on dark window backgrounds, dark ones on light.
#pragma once

#include <QColor>
#include <QImage>

namespace orbisend {

// Relative luminance of a colour (0 black to 1 white), as the accessibility
// guidelines measure it.
double RelativeLuminance(const QColor& colour);
// The guidelines' contrast ratio of two colours: 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Whether black text reads worse on `background` than white text does.
bool IsDark(const QColor& background);

// The tool bar's pictures are drawn in dark inks for light window
// backgrounds. On a dark background each pixel's lightness is turned over
// (hue, saturation and transparency kept), so that navy becomes light blue
// instead of vanishing. On a light background the picture is returned as is.
QImage PictureForBackground(const QImage& picture, const QColor& background);

// Red for error texts, dark on light backgrounds and light on dark ones.
QColor ErrorTextColour(const QColor& background);

} // namespace orbisend

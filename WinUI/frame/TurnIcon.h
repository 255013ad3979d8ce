// The tool bar's pictures for turning photos: a round arrow, drawn in the
// colour of the bar's text so that it reads on any palette.
#pragma once

#include <QColor>
#include <QIcon>

namespace orbisend {

QIcon TurnIcon(bool clockwise, const QColor& colour, int side);

} // namespace orbisend

// Debug aid for the screenshot script: saves what a window shows as a PNG.
#pragma once

#include <QString>

class QWidget;

namespace orbisend {

// Under X11 the screen's pixels inside the window's frame, elsewhere the
// widget rendered by itself. False when the file could not be written.
bool GrabWindowTo(QWidget* window, const QString& file);

} // namespace orbisend

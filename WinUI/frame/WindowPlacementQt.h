// Saved placements applied to and read from Qt windows. Show commands map
// onto Qt window states: hidden, normal, minimised, maximised.
#pragma once

#include "settings/WindowPlacement.h"

#include <filesystem>

class QRect;
class QWidget;

namespace orbisend {

// A window of 90 % of the work area `area`, at least 800 x 600, centred in
// it; where the work area is smaller the window starts at its top-left
// corner.
QRect InitialGeometry(const QRect& area);
// Gives the window its initial geometry in the primary screen's work area.
void PlaceInitially(QWidget* window);

WindowPlacement CurrentPlacement(const QWidget* window);

// Applies "App.Window" from the key with the requested show command and
// reports whether a saved placement was used.
bool ApplyWindowPlacement(QWidget* window, const std::filesystem::path& keyFolder, int requested);

// Shows (or hides) the window as the decision says.
void ApplyDecision(QWidget* window, const PlacementDecision& decision);

} // namespace orbisend

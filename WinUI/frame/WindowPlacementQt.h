// Saved placements applied to and read from Qt windows. Show commands map
// onto Qt window states: hidden, normal, minimised, maximised.
#pragma once

#include "settings/WindowPlacement.h"

#include <filesystem>

class QWidget;

namespace orbisend {

// Centres a window of 800 x 600 in the primary screen's work area; where the
// work area is smaller the window starts at its top-left corner.
void PlaceInitially(QWidget* window);

WindowPlacement CurrentPlacement(const QWidget* window);

// Applies "App.Window" from the key with the requested show command and
// reports whether a saved placement was used.
bool ApplyWindowPlacement(QWidget* window, const std::filesystem::path& keyFolder, int requested);

// Shows (or hides) the window as the decision says.
void ApplyDecision(QWidget* window, const PlacementDecision& decision);

} // namespace orbisend

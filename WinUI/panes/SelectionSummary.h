// What the selected items have in common, as the work pane shows it: a text
// is filled only when every selected item gives the same one, a box is mixed
// when they disagree.
#pragma once

#include "workspace/ItemInfo.h"

#include <QString>
#include <optional>
#include <vector>

namespace orbisend {

enum class TriState { Clear, Ticked, Mixed };

struct SelectionSummary {
    QString name; // "name (w x h)"
    QString dimensions;
    QString fileSize;
    QString camera;
    QString dateTaken;
    QString quantity;
    std::optional<std::int32_t> quality;   // shared quality indicator
    std::optional<std::int32_t> productId; // shared product

    TriState colorCorrection = TriState::Clear;
    // Counted over the items on which the option makes a difference; the box
    // is enabled only when there is one.
    TriState whiteBorders = TriState::Clear;
    bool whiteBordersEnabled = false;
    TriState variableWidth = TriState::Clear;
    bool variableWidthEnabled = false;

    static SelectionSummary Of(const std::vector<ItemInfo*>& items);
};

} // namespace orbisend

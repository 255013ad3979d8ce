/*
 * Translates between TriState and Qt's check states, for code that sets the box and for clicks
 * alike.
 */
#include "CTriStateBox.h"

#include "panes/AccessibleLabel.h"

namespace orbisend {

CTriStateBox::CTriStateBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    setAccessibleName(AccessibleLabel(text));
}

void CTriStateBox::SetState(TriState state) {
    setTristate(state == TriState::Mixed);
    setCheckState(state == TriState::Mixed    ? Qt::PartiallyChecked
                  : state == TriState::Ticked ? Qt::Checked
                                              : Qt::Unchecked);
}

TriState CTriStateBox::State() const {
    switch (checkState()) {
    case Qt::PartiallyChecked:
        return TriState::Mixed;
    case Qt::Checked:
        return TriState::Ticked;
    default:
        return TriState::Clear;
    }
}

// Qt calls this on a click before it emits clicked, so a handler that reads State() already gets
// the new value.
void CTriStateBox::nextCheckState() {
    SetState(checkState() == Qt::Unchecked ? TriState::Ticked : TriState::Clear);
}

} // namespace orbisend

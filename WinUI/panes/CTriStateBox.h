// A check box that shows ticked, clear or mixed (items that disagree). A
// click on a ticked or mixed box clears it, on a clear one ticks it; a person
// can never click it into the mixed state.
#pragma once

#include "panes/SelectionSummary.h"

#include <QCheckBox>

namespace orbisend {

class CTriStateBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CTriStateBox(const QString& text, QWidget* parent = nullptr);

    void SetState(TriState state);
    TriState State() const;

protected:
    void nextCheckState() override;
};

} // namespace orbisend

// How the preference pages put their controls into a form: each named after
// its control number, labelled, and given the label's name for screen
// readers.
#pragma once

#include <QString>

class QCheckBox;
class QFormLayout;
class QWidget;

namespace orbisend {

void AddLabelled(QFormLayout* form, const QString& label, QWidget* control, int controlId);
QCheckBox* AddCheckBox(QFormLayout* form, const QString& text, int controlId);

} // namespace orbisend

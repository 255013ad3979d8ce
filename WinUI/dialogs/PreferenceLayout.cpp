/*
 * Adds controls to a form so that they can be found by number and read out by a screen reader.
 * Both functions derive the object name from the control id and the accessible name from the
 * visible text through Plain.
 */
#include "dialogs/PreferenceLayout.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace orbisend {

namespace {

// Turns "&Width:" into "Width", dropping the mnemonic mark and the colon.
QString Plain(QString text) {
    return text.remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
}

} // namespace

void AddLabelled(QFormLayout* form, const QString& label, QWidget* control, int controlId) {
    control->setObjectName(QStringLiteral("Control%1").arg(controlId));
    control->setAccessibleName(Plain(label));
    // A spin box's or combo box's own edit field is what a reader lands on.
    if (auto* edit = control->findChild<QLineEdit*>())
        edit->setAccessibleName(Plain(label));
    auto* text = new QLabel(label, form->parentWidget());
    // The buddy link makes the label's mnemonic key move the focus to the control.
    text->setBuddy(control);
    form->addRow(text, control);
}

QCheckBox* AddCheckBox(QFormLayout* form, const QString& text, int controlId) {
    auto* box = new QCheckBox(text, form->parentWidget());
    box->setObjectName(QStringLiteral("Control%1").arg(controlId));
    box->setAccessibleName(Plain(text));
    form->addRow(box);
    return box;
}

} // namespace orbisend

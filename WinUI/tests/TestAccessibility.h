// What screen readers and keyboard users need of every control: a name and
// a place in the tab order. Shared by the window and pane tests.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace orbisend::test {

// Controls under `root` that a screen reader cannot name or the keyboard
// cannot reach, as "Class 'objectName': what is missing". Scroll bars are
// driven by their views, which take the focus for them.
inline QStringList AccessibilityFaults(QWidget* root) {
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                             (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) ||
                             qobject_cast<QTabBar*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                             qobject_cast<QLineEdit*>(w);
        if (!control || !w->isVisibleTo(root))
            continue;
        const QString what =
            QStringLiteral("%1 '%2'").arg(w->metaObject()->className(), w->objectName());
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            faults << what + QStringLiteral(": no accessible name");
        if (!(w->focusPolicy() & Qt::TabFocus))
            faults << what + QStringLiteral(": not reachable with the keyboard");
    }
    return faults;
}

} // namespace orbisend::test

// Controls under a window that a screen reader cannot name or the keyboard
// cannot reach, as "Class 'objectName': what is missing". Scroll bars and
// list headers are driven by their views, which take the focus for them.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QWidget>

namespace orbisend::test {

// "&File", "Save &as": a marker before a letter; "&&" and " & " are none.
inline bool HasMnemonicMarker(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (text[i + 1].isLetterOrNumber())
            return true;
    }
    return false;
}

inline QStringList AccessibilityFaults(QWidget* root) {
    QStringList faults;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        const bool control =
            qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
            (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)) ||
            qobject_cast<QTabBar*>(w) ||
            (qobject_cast<QAbstractItemView*>(w) && !qobject_cast<QHeaderView*>(w)) ||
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
        if (accessible && HasMnemonicMarker(accessible->text(QAccessible::Name)))
            faults << what + QStringLiteral(": a mnemonic marker in the accessible name");
    }
    // A label shows its marker as a plain '&' unless it has a buddy.
    for (QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->buddy() && label->textFormat() != Qt::RichText &&
            HasMnemonicMarker(label->text()))
            faults << QStringLiteral("QLabel '%1': shows '&' without a buddy").arg(label->text());
    }
    return faults;
}

// Keys that Alt gives to more than one visible control under `root`: such
// a key reaches only the first of them.
inline QStringList MnemonicClashes(QWidget* root) {
    QMap<QChar, QStringList> owners;
    auto note = [&](const QString& text, const QString& who) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                owners[text[i + 1].toLower()] << who;
            break;
        }
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            note(button->text(), button->text());
        else if (auto* label = qobject_cast<QLabel*>(w); label && label->buddy())
            note(label->text(), label->text());
        else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            // Alt and a menu's letter opens that menu.
            for (QAction* menu : bar->actions())
                note(menu->text(), menu->text());
        }
    }
    QStringList clashes;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it) {
        if (it->size() > 1)
            clashes << QStringLiteral("Alt+%1: %2").arg(it.key(), it->join(QStringLiteral(", ")));
    }
    return clashes;
}

} // namespace orbisend::test

/*
 * Formats and writes the status lines a watching script reads from standard output. ShownLine()
 * and ReadyLine() only build text, while an application-wide event filter writes a line itself
 * when a modal window shows.
 */
#include "app/ReadyReport.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>

namespace orbisend {

namespace {

class DialogWatch : public QObject {
public:
    using QObject::QObject;

protected:
    // Returns false on every path, so the filter observes events and never holds one back.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->isModal())
            return false;
        QString text = widget->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(widget))
            text = box->text();
        // simplified() folds line breaks and runs of spaces into single spaces, which keeps a long
        // box text on one line.
        ReadyReport::Write(
            QStringLiteral("orbisend: dialog %1 %2")
                .arg(QString::fromLatin1(widget->metaObject()->className()), text.simplified()));
        return false;
    }
};

} // namespace

bool ReadyReport::Requested() {
    // A variable that is set but empty counts as not requested.
    return !qEnvironmentVariableIsEmpty(kVariable);
}

QString ReadyReport::ShownLine(const QMainWindow& window, const std::string& languageCode) {
    QStringList menus;
    if (QMenuBar* bar = window.menuBar()) {
        for (QAction* action : bar->actions()) {
            // Entries without a submenu are left out; "&File" is reported as "File".
            if (action->menu())
                menus << action->text().remove(QLatin1Char('&'));
        }
    }
    return QStringLiteral("orbisend: shown language=%1 menus=%2")
        .arg(QString::fromStdString(languageCode), menus.join(QLatin1Char('|')));
}

QString ReadyReport::ReadyLine(bool loggedIn) {
    return QStringLiteral("orbisend: ready loggedin=%1").arg(loggedIn ? 1 : 0);
}

void ReadyReport::Write(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace orbisend

namespace orbisend {

void ReadyReport::WatchDialogs() {
    // The application owns the filter. Each call installs another one, so a second call would
    // double every dialog line.
    qApp->installEventFilter(new DialogWatch(qApp));
}

} // namespace orbisend

#include "app/ReadyReport.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <cstdio>

namespace orbisend {

bool ReadyReport::Requested() {
    return !qEnvironmentVariableIsEmpty(kVariable);
}

QString ReadyReport::ShownLine(const QMainWindow& window, const std::string& languageCode) {
    QStringList menus;
    if (QMenuBar* bar = window.menuBar()) {
        for (QAction* action : bar->actions()) {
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

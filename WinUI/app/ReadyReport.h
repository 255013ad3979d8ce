// Developer aid for process tests and benchmarks: with ORBISEND_REPORT_READY
// set in the environment the program writes one line to its standard output
// when a main window shows and one when its session start has ended, so that
// a script sees what it shows and when it is ready without a display; and one
// each time a modal window shows (its class, its text). It is
// read from the environment only, so no user option turns it on.
//
//   orbisend: shown language=ENU menus=File|Edit|View|Help
//   orbisend: ready loggedin=1
//   orbisend: dialog QMessageBox The picture ... cannot be read. ...
#pragma once

#include <QString>
#include <string>

class QMainWindow;

namespace orbisend {

class ReadyReport {
public:
    static constexpr const char* kVariable = "ORBISEND_REPORT_READY";

    static bool Requested();
    static QString ShownLine(const QMainWindow& window, const std::string& languageCode);
    static QString ReadyLine(bool loggedIn);
    // Writes the line and flushes at once: the reader waits for it.
    static void Write(const QString& line);
    // From now on every modal window that shows writes its line.
    static void WatchDialogs();
};

} // namespace orbisend

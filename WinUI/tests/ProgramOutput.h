// Reading the report lines of the real program run as a child process (see
// app/ReadyReport.h).
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <algorithm>

namespace orbisend::test {

// The next line of the program's standard output that starts with `prefix`;
// empty when the program ended or stayed silent for `timeoutMs`.
inline QString WaitForLine(QProcess& program, const QString& prefix, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        while (program.canReadLine()) {
            QString line = QString::fromUtf8(program.readLine()).trimmed();
            if (line.startsWith(prefix))
                return line;
        }
        if (program.state() == QProcess::NotRunning || deadline.hasExpired())
            return {};
        program.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
    }
}

} // namespace orbisend::test

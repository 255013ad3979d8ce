// The baseline the desktop benchmarks measure copies against: `cp` of the
// same files into a folder, then a sync, so that it pays for its writes.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <string>
#include <unistd.h>
#include <vector>

namespace orbisend::bench {

// Seconds `cp` takes to copy `files` into `target` (made if missing).
inline double CopyWithCp(const std::vector<std::string>& files, const QString& target) {
    QDir().mkpath(target);
    QStringList arguments;
    for (const std::string& file : files)
        arguments << QString::fromStdString(file);
    arguments << target;
    QElapsedTimer clock;
    clock.start();
    QProcess::execute(QStringLiteral("cp"), arguments);
    ::sync();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

} // namespace orbisend::bench

/*
 * Looks up the user's standard folders through Qt and hands out those that exist as directories,
 * with an empty string for the others. The lookups share one check, which also cleans the path,
 * and the start folder is chosen from their results.
 */
#include "panes/SpecialFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orbisend {

QString SpecialFolders::Existing(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}

QString SpecialFolders::Desktop() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString SpecialFolders::Documents() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString SpecialFolders::Pictures() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString SpecialFolders::PublicShare() {
    // Without an entry of its own, Qt falls back to the home folder, which
    // is no shared folder.
    const QString share =
        Existing(QStandardPaths::writableLocation(QStandardPaths::PublicShareLocation));
    // Both sides are cleaned, so a trailing slash cannot hide the match.
    return share == QDir::cleanPath(QDir::homePath()) ? QString() : share;
}

QString SpecialFolders::Start() {
    for (const QString& folder : {Pictures(), Documents()})
        if (!folder.isEmpty())
            return folder;
    // The home folder is the last resort and is returned without the existence check.
    return QDir::cleanPath(QDir::homePath());
}

} // namespace orbisend

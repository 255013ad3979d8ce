/*
 * Resolves the user's folders by asking Qt for a location and passing the answer through a shared
 * existence check. A missing folder becomes an empty string, which the choice of a start folder
 * uses to move on to the next candidate.
 */
#include "panes/UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace orbisend {

QString UserFolders::Existing(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir() ? QDir::cleanPath(path) : QString();
}

QString UserFolders::Desktop() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString UserFolders::Documents() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString UserFolders::Pictures() {
    return Existing(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
}

QString UserFolders::PublicShare() {
    // Without an entry of its own, Qt falls back to the home folder, which
    // is no shared folder.
    const QString share =
        Existing(QStandardPaths::writableLocation(QStandardPaths::PublicShareLocation));
    // An empty `share` differs from the home path and comes back empty as well.
    return share == QDir::cleanPath(QDir::homePath()) ? QString() : share;
}

QString UserFolders::Start() {
    // Both folders are looked up before the loop starts, as the list is built first.
    for (const QString& folder : {Pictures(), Documents()})
        if (!folder.isEmpty())
            return folder;
    return QDir::cleanPath(QDir::homePath());
}

} // namespace orbisend

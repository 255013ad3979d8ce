#include "panes/FolderIconProvider.h"

#include <QFileInfo>

namespace orbisend {

FolderIconProvider::FolderIconProvider()
    : folder_(QFileIconProvider::icon(Folder)), file_(QFileIconProvider::icon(File)),
      drive_(QFileIconProvider::icon(Drive)),
      medium_(QIcon::fromTheme(QStringLiteral("drive-removable-media"), drive_)) {
}

void FolderIconProvider::SetMedia(QSet<QString> folders) {
    media_ = std::move(folders);
}

QIcon FolderIconProvider::icon(IconType type) const {
    switch (type) {
    case Folder:
        return folder_;
    case Drive:
        return drive_;
    case File:
        return file_;
    default:
        return QFileIconProvider::icon(type);
    }
}

QIcon FolderIconProvider::icon(const QFileInfo& info) const {
    if (info.isRoot())
        return drive_;
    if (!info.isDir())
        return file_;
    return FolderIcon(info.absoluteFilePath());
}

QIcon FolderIconProvider::FolderIcon(const QString& path) const {
    return media_.contains(path) ? medium_ : folder_;
}

} // namespace orbisend

// Icons for the folder browser's models without asking the MIME database
// about each file: the models fetch them on the GUI thread for every entry
// painted, and a camera card holds thousands.
#pragma once

#include <QFileIconProvider>
#include <QSet>
#include <QString>

namespace orbisend {

class FolderIconProvider : public QFileIconProvider {
public:
    FolderIconProvider();

    // Folders that are removable media (a card's mount point, a phone's
    // folder in the desktop's FUSE mount) show as such.
    void SetMedia(QSet<QString> folders);
    QIcon MediumIcon() const { return medium_; }
    // The icon of the folder at `path` without looking at the disk.
    QIcon FolderIcon(const QString& path) const;

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;

private:
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
    QIcon medium_;
    QSet<QString> media_;
};

} // namespace orbisend

// Icons and type names for the folder browser's models without asking the
// MIME database about each file: the models fetch them on the GUI thread
// for every entry of a folder, and a camera card holds thousands.
#pragma once

#include <QFileIconProvider>

namespace orbisend {

class FolderIconProvider : public QFileIconProvider {
public:
    FolderIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon folder_;
    QIcon file_;
    QIcon drive_;
};

} // namespace orbisend

#include "panes/FolderEntry.h"

namespace orbisend {

QCollator FolderCollator() {
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

FolderEntry MakeFolderEntry(const QCollator& collator, QString name, bool folder) {
    QCollatorSortKey key = collator.sortKey(name);
    return FolderEntry{std::move(name), folder, std::move(key)};
}

bool ComesBefore(const FolderEntry& a, const FolderEntry& b) {
    if (a.folder != b.folder)
        return a.folder;
    if (const int order = a.key.compare(b.key); order != 0)
        return order < 0;
    return a.name < b.name;
}

} // namespace orbisend

#include "panes/FolderEntry.h"

namespace orbisend {

QCollator FolderCollator() {
    // Qt's collator in the C locale compares bytes, whatever the options:
    // "Zeta" before "alpha", "IMG_10" before "IMG_2".
    const QLocale locale = QLocale().language() == QLocale::C
                               ? QLocale(QLocale::English, QLocale::UnitedStates)
                               : QLocale();
    QCollator collator(locale);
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

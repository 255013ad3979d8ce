// One entry of a folder as the folder view lists it, with the key that
// sorts it. Keys are made where the folder is read, off the GUI thread:
// comparing 50,000 names by the user's language there took frames of over
// a tenth of a second.
#pragma once

#include <QCollator>
#include <QString>

namespace orbisend {

struct FolderEntry {
    QString name;
    bool folder = false;
    QCollatorSortKey key;
};

// The collator the keys come from: digits as numbers ("IMG_9" before
// "IMG_10"), case left aside. One a thread: a collator is not shared.
QCollator FolderCollator();
FolderEntry MakeFolderEntry(const QCollator& collator, QString name, bool folder);

// Folders first, then by the key; names that collate alike (case apart)
// by their characters, so that no two entries of a folder tie.
bool ComesBefore(const FolderEntry& a, const FolderEntry& b);

} // namespace orbisend

// The folders the browser left, most recent last. The first entry, the one
// the browser started from, always stays: Back only steps while more than
// one entry is held.
#pragma once

#include <QString>
#include <QStringList>

namespace orbisend {

class FolderHistory {
public:
    void Clear() { entries_.clear(); }
    void Append(const QString& folder) { entries_.append(folder); }
    bool CanGoBack() const { return entries_.size() > 1; }
    int Size() const { return int(entries_.size()); }
    // The most recent entry, taken off unless it is the only one; empty
    // when there is none.
    QString TakeBack();

private:
    QStringList entries_;
};

} // namespace orbisend

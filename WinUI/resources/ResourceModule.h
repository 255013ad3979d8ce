// The loaded resource module of the process's language: a Qt binary resource
// file registered under a root of its own, holding "strings.txt" (a StringTable),
// "bitmaps/<id>.png", "icons/<id>.png" and "<type>/<id>" raw resources.
#pragma once

#include "resources/StringTable.h"

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <optional>
#include <string>

namespace orbisend {

class ResourceModule {
public:
    ResourceModule() = default;
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    ~ResourceModule();

    // Fails when the file is no resource file or holds no string table.
    bool Load(const QString& file);
    void Unload();
    bool IsLoaded() const { return !file_.isEmpty(); }

    std::optional<std::string> String(int id) const { return strings_.Find(id); }
    // The string, or an empty text when the module has none of that id.
    QString Text(int id) const;
    QPixmap Bitmap(int id) const;
    QIcon Icon(int id) const;
    // A raw resource of a named type, empty when missing.
    QByteArray Data(const char* type, int id) const;

    const StringTable& Strings() const { return strings_; }

private:
    QString Path(const QString& relative) const;

    QString file_;
    QString root_;
    StringTable strings_;
};

} // namespace orbisend

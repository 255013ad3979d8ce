/*
 * Registers a Qt resource file under a root path of its own, reads its string table into memory,
 * and hands out texts, pictures and raw data by number. Until Load has succeeded, the lookups
 * return empty values. The registration is owned here: Unload, which the destructor and each new
 * Load also call, gives it back. A non-empty file_ is the one sign of being loaded.
 */
#include "resources/ResourceModule.h"

#include <QAtomicInt>
#include <QFile>
#include <QResource>

namespace orbisend {

namespace {

// Each load gets a root of its own, so that two modules loaded at once
// (as while a test compares languages) never shadow each other.
QString NewRoot() {
    static QAtomicInt counter;
    return QStringLiteral("/lumetra-module-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

ResourceModule::~ResourceModule() {
    Unload();
}

bool ResourceModule::Load(const QString& file) {
    Unload();
    root_ = NewRoot();
    if (!QResource::registerResource(file, root_))
        return false;
    // Set before the table is read, so that Unload on the failures below finds a file to
    // unregister.
    file_ = file;
    QFile strings(Path(QStringLiteral("strings.txt")));
    if (!strings.open(QIODevice::ReadOnly)) {
        Unload();
        return false;
    }
    QByteArray content = strings.readAll();
    strings_ = StringTable::Parse(std::string_view(content.constData(), content.size()));
    if (strings_.Entries().empty()) {
        Unload();
        return false;
    }
    return true;
}

void ResourceModule::Unload() {
    if (!file_.isEmpty())
        QResource::unregisterResource(file_, root_);
    file_.clear();
    strings_ = StringTable();
}

QString ResourceModule::Path(const QString& relative) const {
    return QStringLiteral(":") + root_ + QLatin1Char('/') + relative;
}

QString ResourceModule::Text(int id) const {
    auto s = strings_.Find(id);
    return s ? QString::fromStdString(*s) : QString();
}

QPixmap ResourceModule::Bitmap(int id) const {
    if (!IsLoaded())
        return {};
    return QPixmap(Path(QStringLiteral("bitmaps/%1.png").arg(id)));
}

QIcon ResourceModule::Icon(int id) const {
    if (!IsLoaded())
        return {};
    return QIcon(Path(QStringLiteral("icons/%1.png").arg(id)));
}

QByteArray ResourceModule::Data(const char* type, int id) const {
    if (!IsLoaded())
        return {};
    // The type becomes the folder and the id the whole file name, with no extension.
    QFile file(Path(QStringLiteral("%1/%2").arg(QString::fromLatin1(type)).arg(id)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace orbisend

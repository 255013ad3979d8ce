#include "loader/SharedThumbnails.h"

#include "orbisend/ordering/PrivateFolder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryFile>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <zlib.h>

namespace orbisend {

namespace {

std::atomic<bool> g_writing{true};

// An entry larger than this on disk is no thumbnail.
constexpr qint64 kMaxEntryBytes = qint64{32} << 20;
// Qt maps a PNG quality q to zlib level (100 - q) * 9 / 91: 80 is level 1.
constexpr int kPngQuality = 80;

bool SafeInUri(unsigned char c) {
    // GLib's set for file URIs, which the desktop's file managers and
    // thumbnailers name their entries after.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    static constexpr char kSafe[] = "!$&'()*+,-./:=@_~";
    for (const char* p = kSafe; *p; ++p) {
        if (c == static_cast<unsigned char>(*p))
            return true;
    }
    return false;
}

struct FileStamp {
    bool ok = false;
    qint64 mtime = 0;
    qint64 size = 0;
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return {true, static_cast<qint64>(st.st_mtime), static_cast<qint64>(st.st_size)};
}

QString EntryPath(const QByteArray& uri, const SharedThumbnails::Flavour& flavour) {
    const QByteArray name = QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex();
    return SharedThumbnails::Root() + QLatin1Char('/') + QLatin1String(flavour.folder) +
           QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png");
}

// The shape of an entry is the picture's, within the rounding of its sides;
// a caller that does not know the picture's size takes any shape.
bool SameShape(const QSize& entry, int pictureWidth, int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0)
        return true;
    const double scale = static_cast<double>(std::max(entry.width(), entry.height())) /
                         std::max(pictureWidth, pictureHeight);
    return std::fabs(entry.width() - pictureWidth * scale) <= 1.5 &&
           std::fabs(entry.height() - pictureHeight * scale) <= 1.5;
}

std::uint32_t BigEndian32(const char* b) {
    const auto* u = reinterpret_cast<const unsigned char*>(b);
    return (std::uint32_t{u[0]} << 24) | (std::uint32_t{u[1]} << 16) | (std::uint32_t{u[2]} << 8) |
           std::uint32_t{u[3]};
}

// A zlib stream of a PNG text; empty when it is damaged or longer than any
// key a thumbnail needs.
QByteArray Inflate(const QByteArray& compressed) {
    constexpr std::size_t kMaxText = 64 * 1024;
    QByteArray out(kMaxText, Qt::Uninitialized);
    uLongf length = kMaxText;
    if (::uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                     reinterpret_cast<const Bytef*>(compressed.constData()),
                     static_cast<uLong>(compressed.size())) != Z_OK)
        return {};
    out.truncate(static_cast<qsizetype>(length));
    return out;
}

// The tEXt, zTXt and uncompressed iTXt keys of a PNG before its pixel data. Read
// by hand: Qt's reader splits keys at their first colon, and "Thumb::URI"
// has two.
std::map<QByteArray, QByteArray> PngTexts(const QByteArray& png) {
    std::map<QByteArray, QByteArray> texts;
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return texts;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian32(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        if (length > static_cast<std::uint32_t>(png.size() - at - 12) || type == "IDAT" ||
            type == "IEND")
            break;
        const QByteArray data = png.mid(at + 8, length);
        const qsizetype nul = data.indexOf('\0');
        if (type == "tEXt" && nul > 0) {
            texts[data.left(nul)] = data.mid(nul + 1);
        } else if (type == "zTXt" && nul > 0 && nul + 1 < data.size() && data[nul + 1] == 0) {
            // Qt, and so KDE, compresses values longer than 40 characters.
            texts[data.left(nul)] = Inflate(data.mid(nul + 2));
        } else if (type == "iTXt" && nul > 0 && nul + 2 < data.size() && data[nul + 1] == 0) {
            // Uncompressed: flag, method, then language and translated key.
            qsizetype language = data.indexOf('\0', nul + 3);
            qsizetype translated = language < 0 ? -1 : data.indexOf('\0', language + 1);
            if (translated > 0)
                texts[data.left(nul)] = data.mid(translated + 1);
        }
        at += 12 + length;
    }
    return texts;
}

QImage ReadEntry(const QString& file, const QByteArray& uri, const FileStamp& stamp,
                 int longSide, int pictureWidth, int pictureHeight) {
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly) || entry.size() > kMaxEntryBytes)
        return {};
    const QByteArray bytes = entry.readAll();
    // The keys come before the pixels: a stale entry is never decoded.
    const std::map<QByteArray, QByteArray> texts = PngTexts(bytes);
    auto text = [&](const char* key) {
        auto found = texts.find(key);
        return found == texts.end() ? QByteArray() : found->second;
    };
    if (text("Thumb::URI") != uri)
        return {};
    bool numeric = false;
    const qint64 mtime = text("Thumb::MTime").toLongLong(&numeric);
    if (!numeric || mtime != stamp.mtime)
        return {};
    const QByteArray sizeText = text("Thumb::Size");
    if (!sizeText.isEmpty() && sizeText.toLongLong() != stamp.size)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    const bool whole = pictureWidth > 0 && size.width() >= pictureWidth &&
                       size.height() >= pictureHeight;
    if (!size.isValid() || !SameShape(size, pictureWidth, pictureHeight) ||
        (std::max(size.width(), size.height()) < longSide && !whole))
        return {};
    QImage image = reader.read();
    if (image.isNull() || image.size() != size)
        return {};
    return image;
}

} // namespace

QString SharedThumbnails::Root() {
    QString base = qEnvironmentVariable("XDG_CACHE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.cache");
    return base + QStringLiteral("/thumbnails");
}

QByteArray SharedThumbnails::FileUri(const std::string& path) {
    const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
    QByteArray uri("file://");
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : absolute) {
        if (SafeInUri(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

const SharedThumbnails::Flavour* SharedThumbnails::FlavourFor(int longSide) {
    for (const Flavour& flavour : kFlavours) {
        if (flavour.side >= longSide)
            return &flavour;
    }
    return nullptr;
}

QImage SharedThumbnails::Find(const std::string& path, int longSide, int pictureWidth,
                              int pictureHeight) {
    const FileStamp stamp = StampOf(path);
    if (!stamp.ok)
        return {};
    const QByteArray uri = FileUri(path);
    // A larger entry serves as well, scaled down.
    for (const Flavour* flavour = FlavourFor(longSide); flavour && flavour != std::end(kFlavours);
         ++flavour) {
        QImage image = ReadEntry(EntryPath(uri, *flavour), uri, stamp, longSide, pictureWidth,
                                 pictureHeight);
        if (!image.isNull())
            return image;
    }
    return {};
}

bool SharedThumbnails::Store(const std::string& path, const Flavour& flavour,
                             const QImage& thumbnail) {
    if (!Writing() || thumbnail.isNull() ||
        std::max(thumbnail.width(), thumbnail.height()) > flavour.side)
        return false;
    const FileStamp stamp = StampOf(path);
    if (!stamp.ok)
        return false;
    const QByteArray uri = FileUri(path);
    const QString target = EntryPath(uri, flavour);
    if (!CreatePrivateFolders(std::filesystem::path(QFileInfo(target).path().toStdString())))
        return false;

    // Written beside the target (QTemporaryFile makes it with mode 0600) and
    // renamed over it, so that a reader never sees half an entry. No sync to
    // disk: an entry lost in a crash is only a thumbnail to make again.
    QTemporaryFile file(QFileInfo(target).path() + QStringLiteral("/.orbisend-XXXXXX.png"));
    if (!file.open())
        return false;
    // The keys go on the image: QImageWriter::setText would split them at
    // their first colon.
    QImage entry = thumbnail;
    entry.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uri));
    entry.setText(QStringLiteral("Thumb::MTime"), QString::number(stamp.mtime));
    entry.setText(QStringLiteral("Thumb::Size"), QString::number(stamp.size));
    entry.setText(QStringLiteral("Software"), QStringLiteral("Orbisend"));
    QImageWriter writer(&file, "png");
    // zlib's fastest level: Qt's default spends about 11 ms on an entry of
    // 256 pixels, more than its decode, for a file a sixth smaller.
    writer.setQuality(kPngQuality);
    if (!writer.write(entry) || !file.flush())
        return false;
    file.close();
    // rename(2) replaces an entry already there in one step; the temporary
    // file object then has nothing left to remove.
    return ::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(target).constData()) == 0;
}

void SharedThumbnails::SetWriting(bool enabled) {
    g_writing.store(enabled, std::memory_order_relaxed);
}

bool SharedThumbnails::Writing() {
    return g_writing.load(std::memory_order_relaxed);
}

} // namespace orbisend

#include "WorkingCopy.h"

#include <QCryptographicHash>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <lumetra/Guid.h>
#include <unistd.h>

namespace orbisend {

namespace {

constexpr std::size_t kBlockSize = 536;
constexpr std::size_t kPathUnits = 259;

// The 16 bytes as a GUID in memory order: the first three fields little-endian.
lumetra::GUID GuidFromBytes(const QByteArray& bytes) {
    auto b = [&](int i) { return static_cast<std::uint8_t>(bytes[i]); };
    lumetra::GUID guid;
    guid.Data1 = b(0) | (b(1) << 8) | (b(2) << 16) | (static_cast<std::uint32_t>(b(3)) << 24);
    guid.Data2 = static_cast<std::uint16_t>(b(4) | (b(5) << 8));
    guid.Data3 = static_cast<std::uint16_t>(b(6) | (b(7) << 8));
    for (int i = 0; i < 8; ++i)
        guid.Data4[i] = b(8 + i);
    return guid;
}

} // namespace

std::string WorkingCopy::NameOf(std::string_view start, const std::filesystem::path& file) {
    QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(start.data(), static_cast<qsizetype>(std::min(start.size(), kDigestSize))),
        QCryptographicHash::Md5);

    std::array<char, kBlockSize> block{};
    std::memcpy(block.data(), digest.constData(), 16);
    QString rest = QString::fromStdString(file.relative_path().string());
    std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(rest.size()), kPathUnits);
    for (std::size_t i = 0; i < units; ++i) {
        char16_t unit = rest.at(static_cast<qsizetype>(i)).unicode();
        block[16 + 2 * i] = static_cast<char>(unit & 0xFF);
        block[17 + 2 * i] = static_cast<char>(unit >> 8);
    }
    QByteArray name =
        QCryptographicHash::hash(QByteArrayView(block.data(), kBlockSize), QCryptographicHash::Md5);
    return lumetra::GuidToString(GuidFromBytes(name)) + file.extension().string();
}

namespace {

QString QtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// The first piece of the file, enough for its name; none when unreadable.
std::optional<QByteArray> ReadStart(QFile* file, std::size_t size) {
    QByteArray start(static_cast<qsizetype>(size), Qt::Uninitialized);
    qint64 got = file->read(start.data(), start.size());
    if (got < 0)
        return std::nullopt;
    start.truncate(got);
    return start;
}

// Writes `first`, then the rest of `source` piece by piece.
bool CopyRest(QFile* source, QFile* target, QByteArray first) {
    while (!first.isEmpty()) {
        if (target->write(first) != first.size())
            return false;
        auto next = ReadStart(source, WorkingCopy::kPieceSize);
        if (!next)
            return false;
        first = std::move(*next);
    }
    return target->flush();
}

// Puts the finished copy in place unless one of that name appeared
// meanwhile; `existed` tells the two apart.
bool Publish(const std::filesystem::path& temporary, const std::filesystem::path& target,
             bool* existed) {
    *existed = false;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace rename still refuse a link
        // over an existing name.
        if (::link(temporary.c_str(), target.c_str()) == 0) {
            ::unlink(temporary.c_str());
            return true;
        }
    }
    *existed = errno == EEXIST;
    return false;
}

} // namespace

std::optional<std::string> WorkingCopy::Name(const std::filesystem::path& file) {
    std::filesystem::path absolute = std::filesystem::absolute(file);
    QFile in(QtPath(absolute));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    auto start = ReadStart(&in, kDigestSize);
    if (!start)
        return std::nullopt;
    return NameOf({start->constData(), static_cast<std::size_t>(start->size())}, absolute);
}

WorkingCopyResult WorkingCopy::Make(const std::filesystem::path& file,
                                    const std::filesystem::path& folder) {
    WorkingCopyResult result;
    std::filesystem::path absolute = std::filesystem::absolute(file);
    QFile source(QtPath(absolute));
    if (!source.open(QIODevice::ReadOnly))
        return result;
    auto first = ReadStart(&source, kPieceSize);
    if (!first)
        return result;
    result.copy =
        folder / NameOf({first->constData(), static_cast<std::size_t>(first->size())}, absolute);

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(result.copy, error))) {
        result.ok = true;
        return result;
    }

    // Removed again unless it is published under the copy's name.
    QTemporaryFile target(QtPath(folder / ("." + result.copy.filename().string() + ".XXXXXX")));
    if (!target.open() || !CopyRest(&source, &target, std::move(*first)))
        return result;
    target.close();
    bool existed = false;
    if (Publish(target.fileName().toStdString(), result.copy, &existed)) {
        target.setAutoRemove(false);
        result.ok = result.made = true;
        return result;
    }
    // Another add finished the same copy meanwhile: it is complete, use it.
    result.ok = existed;
    return result;
}

} // namespace orbisend

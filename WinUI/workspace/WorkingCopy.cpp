#include "WorkingCopy.h"

#include "common/UniqueFd.h"

#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <lumetra/Guid.h>
#include <unistd.h>
#include <vector>

namespace orbisend {

namespace {

constexpr std::size_t kBlockSize = 536;
constexpr std::size_t kPathUnits = 259;

// Reads up to `size` bytes; false on a read error.
bool ReadFully(int fd, char* buffer, std::size_t size, std::size_t* got) {
    *got = 0;
    while (*got < size) {
        ssize_t n = ::read(fd, buffer + *got, size - *got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;
        *got += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteFully(int fd, const char* buffer, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, buffer, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        buffer += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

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

// Copies the rest of `source` after `first` into `target`.
bool CopyRest(int source, int target, std::vector<char>* buffer, std::size_t first) {
    std::size_t got = first;
    while (got > 0) {
        if (!WriteFully(target, buffer->data(), got))
            return false;
        if (!ReadFully(source, buffer->data(), buffer->size(), &got))
            return false;
    }
    return true;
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
    UniqueFd fd(::open(absolute.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid())
        return std::nullopt;
    std::vector<char> start(kDigestSize);
    std::size_t got = 0;
    if (!ReadFully(fd.Get(), start.data(), start.size(), &got))
        return std::nullopt;
    return NameOf({start.data(), got}, absolute);
}

WorkingCopyResult WorkingCopy::Make(const std::filesystem::path& file,
                                    const std::filesystem::path& folder) {
    WorkingCopyResult result;
    std::filesystem::path absolute = std::filesystem::absolute(file);
    UniqueFd source(::open(absolute.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.Valid())
        return result;
    std::vector<char> buffer(kPieceSize);
    std::size_t first = 0;
    if (!ReadFully(source.Get(), buffer.data(), buffer.size(), &first))
        return result;
    result.copy = folder / NameOf({buffer.data(), first}, absolute);

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(result.copy, error))) {
        result.ok = true;
        return result;
    }

    std::string pattern = (folder / ("." + result.copy.filename().string() + ".XXXXXX")).string();
    UniqueFd target(::mkostemp(pattern.data(), O_CLOEXEC));
    if (!target.Valid())
        return result;
    std::filesystem::path temporary = pattern;
    bool copied = CopyRest(source.Get(), target.Get(), &buffer, first);
    target.Reset();
    bool existed = false;
    if (copied && Publish(temporary, result.copy, &existed)) {
        result.ok = result.made = true;
        return result;
    }
    ::unlink(temporary.c_str());
    // Another add finished the same copy meanwhile: it is complete, use it.
    result.ok = existed;
    return result;
}

} // namespace orbisend

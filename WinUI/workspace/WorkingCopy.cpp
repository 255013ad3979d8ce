#include "WorkingCopy.h"

#include "lumetra/UniqueFd.h"

#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <lumetra/Guid.h>
#include <unistd.h>

namespace orbisend {

using lumetra::UniqueFd;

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

// The first `size` bytes from the current position (fewer at the end);
// none on a read error.
std::optional<std::string> ReadPiece(int fd, std::size_t size) {
    std::string piece(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        ssize_t n = ::read(fd, piece.data() + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    piece.resize(got);
    return piece;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool Aborted(const std::atomic<bool>* abort) {
    return abort && abort->load(std::memory_order_relaxed);
}

// Copies the rest of `source` from its position: in the kernel where the
// two file systems allow it, else piece by piece through memory.
bool CopyRest(int source, int target, const std::atomic<bool>* abort) {
    // Pieces small enough that an abort is seen within a fraction of a second
    // even from a slow card.
    constexpr std::size_t kKernelPiece = 4 * WorkingCopy::kPieceSize;
    bool inKernel = true;
    while (!Aborted(abort)) {
        if (inKernel) {
            ssize_t n = ::copy_file_range(source, nullptr, target, nullptr, kKernelPiece, 0);
            if (n > 0)
                continue;
            if (n == 0)
                return true;
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            inKernel = false;
        }
        auto piece = ReadPiece(source, WorkingCopy::kPieceSize);
        if (!piece)
            return false;
        if (piece->empty())
            return true;
        if (!WriteAll(target, *piece))
            return false;
    }
    return false;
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

// A unique temporary file beside the copy's name, removed again unless kept.
class TemporaryCopy {
public:
    explicit TemporaryCopy(const std::filesystem::path& target) {
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        fd_.Reset(::mkostemp(pattern.data(), O_CLOEXEC));
        if (fd_.Valid())
            path_ = pattern;
    }
    ~TemporaryCopy() {
        fd_.Reset();
        if (!path_.empty())
            ::unlink(path_.c_str());
    }
    int Fd() const { return fd_.Get(); }
    const std::filesystem::path& Path() const { return path_; }
    // False when closing reports an error: a full disk may only show then.
    bool Close() { return ::close(fd_.Release()) == 0; }
    void Keep() { path_.clear(); }

private:
    UniqueFd fd_;
    std::filesystem::path path_;
};

UniqueFd OpenForReading(const std::filesystem::path& file) {
    return UniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
}

} // namespace

std::optional<std::string> WorkingCopy::Name(const std::filesystem::path& file) {
    std::filesystem::path absolute = std::filesystem::absolute(file);
    UniqueFd in = OpenForReading(absolute);
    if (!in.Valid())
        return std::nullopt;
    auto start = ReadPiece(in.Get(), kDigestSize);
    if (!start)
        return std::nullopt;
    return NameOf(*start, absolute);
}

bool WorkingCopy::IsCopyName(const std::string& name) {
    const std::string stem = std::filesystem::path(name).stem().string();
    return stem.size() > 2 && stem.front() == '{' && stem.back() == '}' &&
           lumetra::GuidFromString(stem).has_value();
}

WorkingCopyResult WorkingCopy::Make(const std::filesystem::path& file,
                                    const std::filesystem::path& folder,
                                    const std::atomic<bool>* abort) {
    WorkingCopyResult result;
    std::filesystem::path absolute = std::filesystem::absolute(file);
    UniqueFd source = OpenForReading(absolute);
    if (!source.Valid())
        return result;
    auto first = ReadPiece(source.Get(), kPieceSize);
    if (!first)
        return result;
    result.copy = folder / NameOf(*first, absolute);

    std::error_code error;
    if (std::filesystem::exists(std::filesystem::symlink_status(result.copy, error))) {
        result.ok = true;
        return result;
    }

    TemporaryCopy target(result.copy);
    if (target.Fd() < 0)
        return result;
    ::posix_fadvise(source.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    if (!WriteAll(target.Fd(), *first) || !CopyRest(source.Get(), target.Fd(), abort)) {
        result.aborted = Aborted(abort);
        return result;
    }
    if (!target.Close())
        return result;
    bool existed = false;
    if (Publish(target.Path(), result.copy, &existed)) {
        target.Keep();
        result.ok = result.made = true;
        return result;
    }
    // Another add finished the same copy meanwhile: it is complete, use it.
    result.ok = existed;
    return result;
}

} // namespace orbisend

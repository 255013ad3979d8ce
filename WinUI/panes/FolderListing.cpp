#include "panes/FolderListing.h"

#include "lumetra/image/PictureKinds.h"

#include <QFile>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace orbisend {

namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

constexpr int kCancelCheckEvery = 256;

// Whether the entry is a folder (true) or a plain file (false); nothing for
// what the view leaves out: devices, pipes, sockets and broken links. Links
// count as what they point at, as in a file manager.
std::optional<bool> FolderOrFile(int dirFd, const dirent& entry) {
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type == DT_REG)
        return false;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return std::nullopt;
    struct stat st {};
    if (::fstatat(dirFd, entry.d_name, &st, 0) != 0)
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return true;
    if (S_ISREG(st.st_mode))
        return false;
    return std::nullopt;
}

} // namespace

std::vector<FolderEntry> ListFolder(const QString& folder, Listed listed,
                                    const std::function<bool()>& cancelled,
                                    const ListingProgress& progress) {
    DirHandle dir(::opendir(QFile::encodeName(folder).constData()));
    if (!dir)
        return {};
    const QCollator collator = FolderCollator();
    std::vector<FolderEntry> entries;
    int seen = 0;
    auto reported = std::chrono::steady_clock::now();
    while (const dirent* entry = ::readdir(dir.get())) {
        if (++seen % kCancelCheckEvery == 0 && cancelled())
            return {};
        if (progress.sofar && std::chrono::steady_clock::now() - reported >= progress.every) {
            std::vector<FolderEntry> sofar = entries;
            std::sort(sofar.begin(), sofar.end(), ComesBefore);
            progress.sofar(std::move(sofar));
            reported = std::chrono::steady_clock::now();
        }
        if (entry->d_name[0] == '.')
            continue; // hidden, and the folder itself and its parent
        const std::optional<bool> folderEntry = FolderOrFile(::dirfd(dir.get()), *entry);
        if (!folderEntry ||
            (!*folderEntry &&
             (listed == Listed::Folders || !lumetra::image::HasPictureExtension(entry->d_name))))
            continue;
        entries.push_back(
            MakeFolderEntry(collator, QFile::decodeName(entry->d_name), *folderEntry));
    }
    if (cancelled())
        return {};
    std::sort(entries.begin(), entries.end(), ComesBefore);
    return entries;
}

} // namespace orbisend

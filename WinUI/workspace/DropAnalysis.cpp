/*
 * Decides what a drop of paths would do: which files and folders are taken, and whether they are
 * copied or linked. Paths are checked one by one, and the first that exists sets the removable
 * mark the others must share.
 */
#include "DropAnalysis.h"

#include "lumetra/image/PictureKinds.h"

#include <filesystem>

namespace orbisend {

bool DropAnalysis::IsAcceptedImageFile(const std::string& path) {
    return lumetra::image::IsAcceptedPictureFile(path);
}

DropAnalysis DropAnalysis::Analyse(const std::vector<std::string>& paths,
                                   const IRemovableCheck& removable, bool ignoreFolderDrop,
                                   bool ctrl) {
    DropAnalysis result;
    bool first = true;
    for (const std::string& path : paths) {
        std::error_code error;
        auto status = std::filesystem::status(path, error);
        if (error || !std::filesystem::exists(status))
            continue;
        bool mark = removable.IsRemovable(path);
        // A drop mixing a card and a hard disk would copy some pictures and
        // link others for no reason the user could see: refuse it whole.
        if (!first && mark != result.copyMark)
            return DropAnalysis{};
        // Set before the kind of entry is looked at, so an ignored folder or an unaccepted file
        // also counts towards the mark.
        result.copyMark = mark;
        first = false;
        if (std::filesystem::is_directory(status)) {
            if (ignoreFolderDrop)
                continue;
            result.taken.push_back({path, true});
            result.hasFolders = true;
        } else if (IsAcceptedImageFile(path)) {
            result.taken.push_back({path, false});
        }
    }
    if (result.taken.empty())
        return DropAnalysis{};
    result.refused = false;
    // Ctrl reverses the usual choice: removable without Ctrl copies, removable with Ctrl links,
    // and a hard disk with Ctrl copies.
    bool copy = result.copyMark != ctrl;
    result.effect = copy ? Qt::CopyAction : Qt::LinkAction;
    return result;
}

} // namespace orbisend

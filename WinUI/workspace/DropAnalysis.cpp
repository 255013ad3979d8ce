#include "DropAnalysis.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace orbisend {

bool DropAnalysis::IsAcceptedImageFile(const std::string& path) {
    static constexpr std::array<std::string_view, 6> kExtensions{".jpg", ".jpeg", ".bmp",
                                                                 ".png", ".tif",  ".tiff"};
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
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
    bool copy = result.copyMark != ctrl;
    result.effect = copy ? Qt::CopyAction : Qt::LinkAction;
    return result;
}

} // namespace orbisend

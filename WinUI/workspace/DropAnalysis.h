// What a drop of paths on the work area would do, decided before it happens
// so that the cursor shows it: the paths taken, whether they get working
// copies, whether folders are among them, and the drop effect. Plain
// function of its inputs, so tests call it directly.
#pragma once

#include "IRemovableCheck.h"

#include <Qt>
#include <string>
#include <vector>

namespace orbisend {

struct DropEntry {
    std::string path;
    bool isFolder = false;
};

struct DropAnalysis {
    bool refused = true;
    bool copyMark = false; // the paths lie on removable or optical media
    bool hasFolders = false;
    std::vector<DropEntry> taken; // in the order dropped
    Qt::DropAction effect = Qt::IgnoreAction;

    // Accepted picture files: a name of an accepted kind (JPEG, PNG, TIFF,
    // BMP, HEIF, AVIF, WebP, JPEG XL), or such content whatever the name.
    static bool IsAcceptedImageFile(const std::string& path);

    // Paths that do not exist are skipped. Paths whose media differ refuse
    // the whole drop; so does a drop of which nothing is taken. `ctrl`
    // swaps copy and link.
    static DropAnalysis Analyse(const std::vector<std::string>& paths,
                                const IRemovableCheck& removable, bool ignoreFolderDrop, bool ctrl);
};

} // namespace orbisend

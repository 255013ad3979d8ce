#include "orbisend/camera/CameraPhoto.h"

#include <algorithm>
#include <tuple>

namespace orbisend::camera {

std::string CameraPhoto::Path() const {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void SortNewestFirst(std::vector<CameraPhoto>* photos) {
    std::stable_sort(photos->begin(), photos->end(),
                     [](const CameraPhoto& a, const CameraPhoto& b) {
                         return std::forward_as_tuple(b.taken, a.folder, a.name) <
                                std::forward_as_tuple(a.taken, b.folder, b.name);
                     });
}

} // namespace orbisend::camera

// Whether a file lies on removable or optical media (a camera card, a USB
// stick, a disc). Files there get a working copy, so that the order does not
// depend on the medium staying in. Tests replace the system's answer.
#pragma once

#include <string>

namespace orbisend {

class IRemovableCheck {
public:
    virtual ~IRemovableCheck() = default;
    virtual bool IsRemovable(const std::string& path) const = 0;
};

} // namespace orbisend

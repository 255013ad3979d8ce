// The removable check the frame uses until the system's own is there: every
// file counts as lying on a fixed disk.
#pragma once

#include "workspace/IRemovableCheck.h"

namespace orbisend {

class NoRemovableMedia : public IRemovableCheck {
public:
    bool IsRemovable(const std::string&) const override { return false; }
};

} // namespace orbisend

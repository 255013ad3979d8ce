// The system's answer to whether a file lies on removable or optical media,
// from the block device that holds it: its removable flag (discs, most card
// readers and sticks), an SD card in a built-in reader, or any disk on USB.
// The path's name says nothing: "/media/..." may well be a fixed disk.
#pragma once

#include "IRemovableCheck.h"

#include <filesystem>

namespace orbisend {

class SystemRemovableCheck : public IRemovableCheck {
public:
    // `sysRoot` is where sysfs is mounted; tests give a tree of their own.
    explicit SystemRemovableCheck(std::filesystem::path sysRoot = "/sys");

    // False for files that cannot be read and for file systems without a
    // block device (network, memory, fuse).
    bool IsRemovable(const std::string& path) const override;
    bool IsRemovableDevice(unsigned major, unsigned minor) const;

private:
    std::filesystem::path sysRoot_;
};

} // namespace orbisend

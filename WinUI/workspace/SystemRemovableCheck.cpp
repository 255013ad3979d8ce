#include "SystemRemovableCheck.h"

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace orbisend {

namespace fs = std::filesystem;

namespace {

std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

} // namespace

SystemRemovableCheck::SystemRemovableCheck(fs::path sysRoot) : sysRoot_(std::move(sysRoot)) {
}

bool SystemRemovableCheck::IsRemovable(const std::string& path) const {
    struct stat facts {};
    if (::stat(path.c_str(), &facts) != 0)
        return false;
    return IsRemovableDevice(major(facts.st_dev), minor(facts.st_dev));
}

bool SystemRemovableCheck::IsRemovableDevice(unsigned major, unsigned minor) const {
    std::error_code error;
    fs::path device = fs::canonical(
        sysRoot_ / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)), error);
    if (error)
        return false;
    // The flags belong to the whole disk, not to its partitions.
    if (fs::exists(device / "partition", error))
        device = device.parent_path();
    if (FirstLine(device / "removable") == "1")
        return true;
    // Built-in card readers report SD cards as fixed; eMMC says "MMC".
    if (device.filename().string().starts_with("mmcblk") &&
        FirstLine(device / "device/type") == "SD")
        return true;
    // Sticks and card readers on USB often claim to be fixed disks.
    return device.string().find("/usb") != std::string::npos;
}

} // namespace orbisend

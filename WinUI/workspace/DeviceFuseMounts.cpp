#include "DeviceFuseMounts.h"

#include "RemovableMedia.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace orbisend {

namespace fs = std::filesystem;

namespace {

bool IsGvfs(const MountEntry& mount) {
    return mount.source == "gvfsd-fuse";
}

bool IsKio(const MountEntry& mount) {
    return mount.source == "kio-fuse";
}

// gvfs names a device's folder by its backend and host.
bool IsGvfsDevicePart(std::string_view part) {
    return part.rfind("mtp:", 0) == 0 || part.rfind("gphoto2:", 0) == 0;
}

// kio-fuse lays out URLs as <protocol>/<host or device>/...; "camera" is
// KDE's worker for libgphoto2 devices.
bool IsKioDeviceProtocol(std::string_view part) {
    return part == "mtp" || part == "camera" || part == "gphoto2";
}

std::vector<std::string> Parts(const fs::path& relative) {
    std::vector<std::string> parts;
    for (const fs::path& part : relative)
        if (!part.empty() && part != ".")
            parts.push_back(part.string());
    return parts;
}

std::vector<fs::path> Subfolders(const fs::path& folder) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            folders.push_back(it->path());
    return folders;
}

} // namespace

bool DeviceFuseMounts::IsDeviceFuseMount(const MountEntry& mount) {
    return IsGvfs(mount) || IsKio(mount);
}

std::string DeviceFuseMounts::DeviceFolderOf(const MountEntry& mount, const std::string& path) {
    const fs::path relative = fs::path(path).lexically_relative(mount.mountPoint);
    const std::vector<std::string> parts = Parts(relative);
    if (parts.empty() || parts.front() == "..")
        return {};
    const fs::path root(mount.mountPoint);
    if (IsGvfs(mount) && IsGvfsDevicePart(parts[0]))
        return (root / parts[0]).string();
    if (IsKio(mount) && parts.size() >= 2 && IsKioDeviceProtocol(parts[0]))
        return (root / parts[0] / parts[1]).string();
    return {};
}

std::vector<std::string> DeviceFuseMounts::DeviceFolders(const MountEntry& mount) {
    std::vector<std::string> devices;
    for (const fs::path& folder : Subfolders(mount.mountPoint)) {
        const std::string name = folder.filename().string();
        if (IsGvfs(mount) && IsGvfsDevicePart(name))
            devices.push_back(folder.string());
        if (IsKio(mount) && IsKioDeviceProtocol(name))
            for (const fs::path& device : Subfolders(folder))
                devices.push_back(device.string());
    }
    std::sort(devices.begin(), devices.end());
    return devices;
}

} // namespace orbisend

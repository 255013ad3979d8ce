// Cameras and phones that the desktop mounts as FUSE folders: GNOME's gvfs
// (mount source "gvfsd-fuse", one folder a device such as
// "mtp:host=Google_Pixel_7_2A1B" or "gphoto2:host=Canon_EOS_80D") and KDE's
// kio-fuse (mount source "kio-fuse", "mtp/<device>" or "camera/<device>").
// No block device stands behind them, so the device's folder is the
// medium: removable, and gone when the device is unplugged.
#pragma once

#include <string>
#include <vector>

namespace orbisend {

struct MountEntry;

class DeviceFuseMounts {
public:
    // Whether the mount is gvfs's or kio-fuse's.
    static bool IsDeviceFuseMount(const MountEntry& mount);
    // The camera's or phone's folder that holds `path` (an absolute, clean
    // path under the mount), or empty when the path is on no such device.
    static std::string DeviceFolderOf(const MountEntry& mount, const std::string& path);
    // The device folders present now under the mount.
    static std::vector<std::string> DeviceFolders(const MountEntry& mount);
};

} // namespace orbisend

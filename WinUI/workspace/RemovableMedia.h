// Removable and optical media on this machine: which block device holds a
// path (from the mount table and sysfs, never from the path's look; cameras
// and phones in the desktop's FUSE mounts by their mount's source), and a
// monitor that reports media and drives coming and going as mount points.
#pragma once

#include "IRemovableCheck.h"
#include "lumetra/UniqueFd.h"

#include <QObject>
#include <QString>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace orbisend {

using lumetra::UniqueFd;

// One line of /proc/self/mountinfo that matters here.
struct MountEntry {
    std::string majorMinor; // "8:17"
    std::string mountPoint; // escapes decoded
    std::string source;     // "/dev/sdb1", or a pseudo name
};

class SystemRemovableCheck : public IRemovableCheck {
public:
    // The roots are the system's own unless a test points them at a fake tree.
    explicit SystemRemovableCheck(std::filesystem::path procRoot = "/proc",
                                  std::filesystem::path sysRoot = "/sys");

    bool IsRemovable(const std::string& path) const override;

    std::vector<MountEntry> Mounts() const;
    // The mount that holds `path`: the longest mount point that is a prefix.
    std::optional<MountEntry> MountOf(const std::string& path) const;
    // Whether the block device of a mount is removable or optical; nullopt for
    // mounts that are no block device or an internal one (loop, RAM, mapper).
    std::optional<bool> IsRemovableDevice(const MountEntry& mount) const;

private:
    std::string DiskOf(const MountEntry& mount) const;

    std::filesystem::path procRoot_;
    std::filesystem::path sysRoot_;
};

// Notices of media and drives, as mount paths. The mount table is the one
// source: a drive is only browsable once mounted, and the notice must name
// its folder, which udisks reports only after the mount.
class RemovableMediaMonitor : public QObject {
    Q_OBJECT
public:
    enum Event { MediaInserted = 32, MediaRemoved = 64, DriveRemoved = 128, DriveAdded = 256 };

    // Watches the mount table of `check`'s roots when `watch` is set; tests
    // leave it off and call Inject.
    explicit RemovableMediaMonitor(std::shared_ptr<const SystemRemovableCheck> check,
                                   bool watch = true, QObject* parent = nullptr);
    ~RemovableMediaMonitor() override;

    // Compares the mount table with the last one read and reports the change.
    void Rescan();
    // Reports an event as if the system had.
    void Inject(int event, const QString& mountPath);
    // The media and drives known now: mount point (or a camera's or phone's
    // folder) -> whether it is removable.
    const std::map<std::string, bool>& Media() const { return media_; }

signals:
    void Notice(int event, const QString& mountPath);

private:
    std::map<std::string, bool> ReadMedia();

    static constexpr int kDeviceFolderPollMs = 2000;

    std::shared_ptr<const SystemRemovableCheck> check_;
    std::map<std::string, bool> media_; // mount point (or device folder) -> removable
    bool hasDeviceMounts_ = false;      // a gvfs or kio-fuse mount is in the table
    UniqueFd mountTable_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace orbisend

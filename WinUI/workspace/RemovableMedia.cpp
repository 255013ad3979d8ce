#include "RemovableMedia.h"

#include "DeviceFuseMounts.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>

namespace orbisend {

namespace fs = std::filesystem;

namespace {

// The mount table writes space, tab, newline and backslash as octal escapes.
std::string DecodeMountField(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + long(i) + 1, field.begin() + long(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += char(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::string ReadFirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool IsUnder(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return !path.empty() && path[0] == '/';
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/');
}

// Devices that never hold a user's medium even though they are block devices.
bool IsInternalDisk(const std::string& disk) {
    for (const char* prefix : {"loop", "ram", "zram", "dm-", "md", "nbd"})
        if (disk.rfind(prefix, 0) == 0)
            return true;
    return false;
}

} // namespace

SystemRemovableCheck::SystemRemovableCheck(fs::path procRoot, fs::path sysRoot)
    : procRoot_(std::move(procRoot)), sysRoot_(std::move(sysRoot)) {
}

std::vector<MountEntry> SystemRemovableCheck::Mounts() const {
    // id parent major:minor root mount-point options [optional...] - type source super-options
    std::vector<MountEntry> mounts;
    std::ifstream in(procRoot_ / "self" / "mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, majorMinor, root, mountPoint, word;
        if (!(fields >> id >> parent >> majorMinor >> root >> mountPoint))
            continue;
        while (fields >> word && word != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        mounts.push_back({majorMinor, DecodeMountField(mountPoint), DecodeMountField(source)});
    }
    return mounts;
}

std::optional<MountEntry> SystemRemovableCheck::MountOf(const std::string& path) const {
    std::error_code error;
    fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error)
        return std::nullopt;
    const std::string target = absolute.string();
    std::optional<MountEntry> best;
    // Later lines stack over earlier ones on the same point: the last wins.
    for (MountEntry& mount : Mounts()) {
        if (IsUnder(target, mount.mountPoint) &&
            (!best || mount.mountPoint.size() >= best->mountPoint.size()))
            best = std::move(mount);
    }
    return best;
}

std::string SystemRemovableCheck::DiskOf(const MountEntry& mount) const {
    std::error_code error;
    fs::path device = fs::canonical(sysRoot_ / "dev" / "block" / mount.majorMinor, error);
    if (error && mount.source.rfind("/dev/", 0) == 0)
        device =
            fs::canonical(sysRoot_ / "class" / "block" / fs::path(mount.source).filename(), error);
    if (error || device.empty())
        return {};
    // A partition's folder lies inside its disk's.
    if (fs::exists(device / "partition", error))
        device = device.parent_path();
    return device.filename().string();
}

std::optional<bool> SystemRemovableCheck::IsRemovableDevice(const MountEntry& mount) const {
    if (mount.majorMinor.rfind("0:", 0) == 0)
        return std::nullopt; // no block device behind it (tmpfs, proc, network)
    const std::string disk = DiskOf(mount);
    if (disk.empty() || IsInternalDisk(disk))
        return std::nullopt;
    if (disk.rfind("sr", 0) == 0)
        return true;
    const fs::path folder = sysRoot_ / "block" / disk;
    if (ReadFirstLine(folder / "removable") == "1")
        return true;
    // Built-in card readers report SD cards as fixed; eMMC says "MMC".
    if (disk.rfind("mmcblk", 0) == 0 && ReadFirstLine(folder / "device" / "type") == "SD")
        return true;
    // Sticks and card readers on USB often claim to be fixed disks.
    std::error_code error;
    return fs::canonical(folder, error).string().find("/usb") != std::string::npos;
}

bool SystemRemovableCheck::IsRemovable(const std::string& path) const {
    const std::optional<MountEntry> mount = MountOf(path);
    if (!mount)
        return false;
    if (DeviceFuseMounts::IsDeviceFuseMount(*mount)) {
        std::error_code error;
        const fs::path absolute = fs::weakly_canonical(fs::absolute(path, error), error);
        return !error && !DeviceFuseMounts::DeviceFolderOf(*mount, absolute.string()).empty();
    }
    return IsRemovableDevice(*mount).value_or(false);
}

RemovableMediaMonitor::RemovableMediaMonitor(std::shared_ptr<const SystemRemovableCheck> check,
                                             bool watch, QObject* parent)
    : QObject(parent), check_(std::move(check)) {
    media_ = ReadMedia();
    if (!watch)
        return;
    // The kernel marks the mount table with POLLPRI whenever a mount comes or goes.
    const std::string table = "/proc/self/mountinfo";
    mountTable_.Reset(::open(table.c_str(), O_RDONLY | O_CLOEXEC));
    if (!mountTable_.Valid())
        return;
    // Cameras and phones come and go inside the desktop's FUSE mounts, which
    // stay: those are looked at again now and then.
    auto* poll = new QTimer(this);
    poll->setInterval(kDeviceFolderPollMs);
    connect(poll, &QTimer::timeout, this, [this] {
        if (hasDeviceMounts_)
            Rescan();
    });
    poll->start();
    notifier_ = new QSocketNotifier(mountTable_.Get(), QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        // Reading to the end re-arms the notice.
        char buffer[4096];
        ::lseek(mountTable_.Get(), 0, SEEK_SET);
        while (::read(mountTable_.Get(), buffer, sizeof buffer) > 0) {
        }
        Rescan();
    });
}

RemovableMediaMonitor::~RemovableMediaMonitor() = default;

std::map<std::string, bool> RemovableMediaMonitor::ReadMedia() {
    std::map<std::string, bool> media;
    hasDeviceMounts_ = false;
    for (const MountEntry& mount : check_->Mounts()) {
        if (DeviceFuseMounts::IsDeviceFuseMount(mount)) {
            hasDeviceMounts_ = true;
            for (const std::string& device : DeviceFuseMounts::DeviceFolders(mount))
                media[device] = true;
        } else if (std::optional<bool> removable = check_->IsRemovableDevice(mount)) {
            media[mount.mountPoint] = *removable;
        }
    }
    return media;
}

void RemovableMediaMonitor::Rescan() {
    std::map<std::string, bool> now = ReadMedia();
    // A device may be gone from sysfs once unmounted: its kind is the one it
    // had when it came.
    for (const auto& [point, removable] : media_)
        if (!now.count(point))
            emit Notice(removable ? MediaRemoved : DriveRemoved, QString::fromStdString(point));
    for (const auto& [point, removable] : now)
        if (!media_.count(point))
            emit Notice(removable ? MediaInserted : DriveAdded, QString::fromStdString(point));
    media_ = std::move(now);
}

void RemovableMediaMonitor::Inject(int event, const QString& mountPath) {
    emit Notice(event, mountPath);
}

} // namespace orbisend

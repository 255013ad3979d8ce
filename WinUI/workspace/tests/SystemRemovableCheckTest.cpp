/*
 * Builds a miniature sysfs in a temporary folder and checks which device numbers count as
 * removable. Device() lays down a disk folder with its attribute files, a partition if wanted, and
 * the dev/block link for the number. A SystemRemovableCheck on the same root is then asked by
 * number, or by path for files whose device has no link there.
 */
#include "SystemRemovableCheck.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>

namespace orbisend {
namespace {

namespace fs = std::filesystem;

// A small sysfs: block devices under devices/, linked from dev/block by
// their numbers as the kernel does.
class SystemRemovableCheckTest : public ::testing::Test {
protected:
    void SetUp() override { root_ = dir_.path().toStdString(); }

    // `disk` is the device folder below devices/; a partition is made when
    // `partition` is given.
    void Device(const std::string& number, const std::string& disk, const char* removable,
                const std::string& partition = {}, const char* cardType = nullptr) {
        fs::path folder = root_ / "devices" / disk;
        fs::create_directories(folder);
        if (removable)
            std::ofstream(folder / "removable") << removable << "\n";
        if (cardType) {
            fs::create_directories(folder / "device");
            std::ofstream(folder / "device/type") << cardType << "\n";
        }
        if (!partition.empty()) {
            // From here on folder is the partition, which gets no removable file of its own; the
            // answer has to come from the disk above it.
            folder /= partition;
            fs::create_directories(folder);
            std::ofstream(folder / "partition") << "1\n";
        }
        fs::create_directories(root_ / "dev/block");
        // From dev/block, ../.. climbs back to the root, so 8:1 leads to the sda/sda1 folder below
        // devices.
        fs::create_symlink(fs::path("../..") / fs::relative(folder, root_),
                           root_ / "dev/block" / number);
    }

    QTemporaryDir dir_;
    fs::path root_;
};

TEST_F(SystemRemovableCheckTest, AsksTheBlockDeviceOfTheWholeDisk) {
    Device("8:1", "pci0000:00/ata1/host0/block/sda", "0", "sda1");
    Device("8:17", "pci0000:00/usb1/1-1/host6/block/sdb", "1", "sdb1");
    // This disk reports 0 like sda but still counts as removable; its path through usb2 sets it
    // apart.
    Device("8:33", "pci0000:00/usb2/2-1/host7/block/sdc", "0", "sdc1");
    Device("11:0", "pci0000:00/ata2/host1/block/sr0", "1");
    // Both cards report 0 and differ in device/type: SD counts as removable, MMC does not.
    Device("179:1", "platform/mmc0/block/mmcblk0", "0", "mmcblk0p1", "SD");
    Device("179:33", "platform/mmc1/block/mmcblk1", "0", "mmcblk1p1", "MMC");
    Device("254:0", "virtual/block/vda", "0");
    SystemRemovableCheck check(root_);

    struct Case {
        unsigned major, minor;
        bool removable;
    } cases[] = {{8, 1, false},  {8, 17, true},    {8, 33, true},   {11, 0, true},
                 {179, 1, true}, {179, 33, false}, {254, 0, false}, {0, 42, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.major) + ":" + std::to_string(c.minor));
        EXPECT_EQ(check.IsRemovableDevice(c.major, c.minor), c.removable);
    }
}

TEST_F(SystemRemovableCheckTest, FilesWithoutABlockDeviceAreNotRemovable) {
    SystemRemovableCheck check(root_);
    // This root has no dev/block at all, so the file's device number leads nowhere; the missing
    // file has no number to look up.
    std::ofstream(root_ / "file.jpg") << "x";
    EXPECT_FALSE(check.IsRemovable((root_ / "file.jpg").string()));
    EXPECT_FALSE(check.IsRemovable((root_ / "missing.jpg").string()));
}

} // namespace
} // namespace orbisend

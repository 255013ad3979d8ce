// The removable check and the monitor of media and drives, on a mount table
// and a sysfs tree the test makes: the answer comes from the device behind
// the mount, never from how the path looks.
#include "workspace/RemovableMedia.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <fstream>

using namespace orbisend;
namespace fs = std::filesystem;

namespace {

// Replaces any earlier content, which is how the tests swap the mount table. The temporary stream
// closes at the end of the statement, so the text is on disk when this returns.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A disk under sys/devices, reachable as sys/block/<disk> and, for each
// partition, sys/dev/block/<major:minor>, as the kernel lays it out.
void AddDisk(const fs::path& sys, const std::string& disk, const std::string& majorMinor,
             const char* removable, const std::string& partition = {},
             const std::string& partitionMajorMinor = {}, const std::string& bus = "pci0") {
    const fs::path device = sys / "devices" / bus / "block" / disk;
    fs::create_directories(device);
    // A null flag writes no file at all, which is how the optical drive sr0 is set up.
    if (removable)
        Write(device / "removable", std::string(removable) + "\n");
    fs::create_directories(sys / "block");
    fs::create_directories(sys / "dev" / "block");
    // A relative link is resolved from the folder it lies in, so links in sys/block climb one
    // level and those in sys/dev/block climb two.
    fs::create_directory_symlink(fs::path("../devices") / bus / "block" / disk,
                                 sys / "block" / disk);
    fs::create_directory_symlink(fs::path("../../devices") / bus / "block" / disk,
                                 sys / "dev" / "block" / majorMinor);
    if (!partition.empty()) {
        // The partition folder lies inside its disk's folder and gets no "removable" file of its
        // own, so for 8:17 the check has to go from sdb1 up to sdb to find the flag.
        Write(device / partition / "partition", "1\n");
        fs::create_directory_symlink(fs::path("../../devices") / bus / "block" / disk / partition,
                                     sys / "dev" / "block" / partitionMajorMinor);
    }
}

// Builds one line in the kernel's mountinfo layout, where a lone dash ends the optional fields and
// the file system type and source follow. The card gives "24 1 8:17 / /media/u/CARD rw,relatime
// shared:1 - vfat /dev/sdb1 rw".
std::string MountLine(int id, const std::string& majorMinor, const std::string& point,
                      const std::string& type, const std::string& source) {
    return std::to_string(id) + " 1 " + majorMinor + " / " + point + " rw,relatime shared:1 - " +
           type + " " + source + " rw\n";
}

} // namespace

class RemovableMediaTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    fs::path proc_, sys_;
    std::string baseTable_;

    // Writes the whole table anew, so lines added by an earlier call are gone; an empty argument
    // restores the base table.
    void WriteTable(const std::string& extra) {
        Write(proc_ / "self" / "mountinfo", baseTable_ + extra);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        proc_ = fs::path(dir_.path().toStdString()) / "proc";
        sys_ = fs::path(dir_.path().toStdString()) / "sys";
        AddDisk(sys_, "sda", "8:0", "0", "sda2", "8:2");
        AddDisk(sys_, "sdb", "8:16", "1", "sdb1", "8:17");
        AddDisk(sys_, "sdc", "8:32", "0", "sdc1", "8:33"); // a USB hard disk
        AddDisk(sys_, "sr0", "11:0", nullptr);
        AddDisk(sys_, "loop0", "7:0", "0");
        AddDisk(sys_, "mmcblk0", "179:0", "1", "mmcblk0p1", "179:1");
        // Built-in readers and USB sticks that call themselves fixed.
        AddDisk(sys_, "mmcblk1", "179:8", "0", "mmcblk1p1", "179:9");
        Write(sys_ / "devices" / "pci0" / "block" / "mmcblk1" / "device" / "type", "SD\n");
        AddDisk(sys_, "mmcblk2", "179:16", "0", "mmcblk2p1", "179:17");
        Write(sys_ / "devices" / "pci0" / "block" / "mmcblk2" / "device" / "type", "MMC\n");
        AddDisk(sys_, "sdd", "8:48", "0", "sdd1", "8:49", "pci0/usb1/1-2/host6");
        baseTable_ =
            MountLine(20, "8:2", "/", "ext4", "/dev/sda2") +
            MountLine(21, "0:45", "/tmp", "tmpfs", "tmpfs") +
            MountLine(22, "7:0", "/snap/core/1", "squashfs", "/dev/loop0") +
            MountLine(23, "8:2", "/media/u/BACKUP", "ext4", "/dev/sda2") +
            MountLine(24, "8:17", "/media/u/CARD", "vfat", "/dev/sdb1") +
            MountLine(25, "11:0", "/media/u/DISC", "iso9660", "/dev/sr0") +
            MountLine(26, "179:1", "/media/u/MY\\040PHOTOS", "exfat", "/dev/mmcblk0p1") +
            MountLine(27, "179:9", "/media/u/SDCARD", "exfat", "/dev/mmcblk1p1") +
            MountLine(28, "179:17", "/data", "ext4", "/dev/mmcblk2p1") +
            MountLine(29, "8:49", "/media/u/STICK", "vfat", "/dev/sdd1") +
            MountLine(30, "0:60", "/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse") +
            MountLine(31, "0:61", "/run/user/1000/kio-fuse-AbCd", "fuse.kio-fuse", "kio-fuse") +
            MountLine(32, "0:62", "/mnt/ssh", "fuse.sshfs", "me@host:/");
        WriteTable({});
    }

    void isRemovable_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("removable");
        QTest::newRow("card partition: its disk's flag") << "/media/u/CARD/DCIM/IMG_1.JPG" << true;
        QTest::newRow("the mount point itself") << "/media/u/CARD" << true;
        QTest::newRow("optical drive without a flag") << "/media/u/DISC/photo.jpg" << true;
        QTest::newRow("escaped space in the mount point") << "/media/u/MY PHOTOS/a.jpg" << true;
        QTest::newRow("under /media but an internal disk") << "/media/u/BACKUP/a.jpg" << false;
        QTest::newRow("a name that only starts like a card") << "/media/u/CARDS/a.jpg" << false;
        QTest::newRow("home on the system disk") << "/home/u/Pictures/a.jpg" << false;
        QTest::newRow("no block device") << "/tmp/a.jpg" << false;
        QTest::newRow("loop device") << "/snap/core/1/a.jpg" << false;
        QTest::newRow("SD card in a built-in reader") << "/media/u/SDCARD/a.jpg" << true;
        QTest::newRow("built-in eMMC storage") << "/data/a.jpg" << false;
        QTest::newRow("USB stick calling itself fixed") << "/media/u/STICK/a.jpg" << true;
        QTest::newRow("dot-dot out of the card") << "/media/u/CARD/../BACKUP/a.jpg" << false;
        QTest::newRow("phone in gvfs")
            << "/run/user/1000/gvfs/mtp:host=Google_Pixel_7/Internal shared storage/DCIM/a.jpg"
            << true;
        QTest::newRow("camera in gvfs")
            << "/run/user/1000/gvfs/gphoto2:host=Canon_EOS_80D/DCIM/100CANON/IMG_1.JPG" << true;
        QTest::newRow("network share in gvfs")
            << "/run/user/1000/gvfs/smb-share:server=nas,share=photos/a.jpg" << false;
        QTest::newRow("phone in kio-fuse")
            << "/run/user/1000/kio-fuse-AbCd/mtp/Pixel 7/DCIM/a.jpg" << true;
        QTest::newRow("web folder in kio-fuse")
            << "/run/user/1000/kio-fuse-AbCd/sftp/host/a.jpg" << false;
        QTest::newRow("device-like name on another FUSE mount")
            << "/mnt/ssh/mtp:host=x/a.jpg" << false;
    }

    void isRemovable() {
        QFETCH(QString, path);
        QFETCH(bool, removable);
        SystemRemovableCheck check(proc_, sys_);
        // The files named in the rows are not created, so the answer has to come from the path and
        // the two trees alone.
        QCOMPARE(check.IsRemovable(path.toStdString()), removable);
    }

    void theSystemsOwnRootAnswersWithoutFailing() {
        // The machine's root file system is whatever it is; the check must
        // read the real tables and say something for it.
        SystemRemovableCheck check;
        QVERIFY(check.MountOf("/").has_value());
        // /proc belongs to a file system without a block device, so the answer is false on
        // whatever machine the test runs.
        QVERIFY(!check.IsRemovable("/proc/self"));
    }

    void monitorReportsWhatCameAndWent() {
        // The monitor reports differences from the table it knew before, so the base table must be
        // in place before the monitor is built.
        WriteTable({});
        auto check = std::make_shared<SystemRemovableCheck>(proc_, sys_);
        RemovableMediaMonitor monitor(check, false);
        QSignalSpy notices(&monitor, &RemovableMediaMonitor::Notice);

        // The disc leaves, a second card and a USB hard disk come.
        std::string table = baseTable_;
        table.erase(table.find("25 1 11:0"), table.find("26 1") - table.find("25 1 11:0"));
        Write(proc_ / "self" / "mountinfo",
              table + MountLine(30, "8:33", "/media/u/USBDISK", "ext4", "/dev/sdc1") +
                  MountLine(31, "0:50", "/run/user/1000/doc", "fuse", "portal"));
        monitor.Rescan();
        // Collected in a set because the order of the notices within one scan does not matter
        // here.
        QSet<QPair<int, QString>> got;
        for (const QList<QVariant>& n : notices)
            got.insert({n[0].toInt(), n[1].toString()});
        QCOMPARE(got, (QSet<QPair<int, QString>>{
                          {RemovableMediaMonitor::MediaRemoved, "/media/u/DISC"},
                          {RemovableMediaMonitor::DriveAdded, "/media/u/USBDISK"}}));

        // Once unmounted a device may have left sysfs too: the kind it had
        // when it came decides the event.
        notices.clear();
        fs::remove_all(sys_ / "dev" / "block" / "8:33");
        Write(proc_ / "self" / "mountinfo", table);
        monitor.Rescan();
        // The portal mount disappears in the same scan and must stay silent again, so exactly one
        // notice is expected.
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][0].toInt(), int(RemovableMediaMonitor::DriveRemoved));
        // Puts the link back, because the tree is built only once for all tests.
        fs::create_directory_symlink("../../devices/pci0/block/sdc/sdc1",
                                     sys_ / "dev" / "block" / "8:33");
    }

    void phonesInTheDesktopsFuseMountAreMediaThatComeAndGo() {
        const fs::path gvfs = fs::path(dir_.path().toStdString()) / "gvfs";
        fs::create_directories(gvfs / "mtp:host=Google_Pixel_7");
        fs::create_directories(gvfs / "smb-share:server=nas,share=photos");
        WriteTable(MountLine(40, "0:63", gvfs.string(), "fuse.gvfsd-fuse", "gvfsd-fuse"));
        auto check = std::make_shared<SystemRemovableCheck>(proc_, sys_);
        RemovableMediaMonitor monitor(check, false);
        QCOMPARE(monitor.Media().count((gvfs / "mtp:host=Google_Pixel_7").string()), 1u);
        QVERIFY(check->IsRemovable((gvfs / "mtp:host=Google_Pixel_7/DCIM/a.jpg").string()));
        QSignalSpy notices(&monitor, &RemovableMediaMonitor::Notice);

        // The phone is unplugged, a camera comes: the mount itself stays.
        fs::remove(gvfs / "mtp:host=Google_Pixel_7");
        fs::create_directories(gvfs / "gphoto2:host=Canon_EOS_80D");
        monitor.Rescan();
        QSet<QPair<int, QString>> got;
        for (const QList<QVariant>& n : notices)
            got.insert({n[0].toInt(), n[1].toString()});
        const QString root = QString::fromStdString(gvfs.string());
        QCOMPARE(got, (QSet<QPair<int, QString>>{
                          {RemovableMediaMonitor::MediaRemoved, root + "/mtp:host=Google_Pixel_7"},
                          {RemovableMediaMonitor::MediaInserted,
                           root + "/gphoto2:host=Canon_EOS_80D"}}));
        WriteTable({});
    }

    void injectedEventsReachListeners() {
        RemovableMediaMonitor monitor(std::make_shared<SystemRemovableCheck>(proc_, sys_), false);
        QSignalSpy notices(&monitor, &RemovableMediaMonitor::Notice);
        // /media/u/NEW is in no mount table: an injected event goes straight to the listeners
        // without a scan.
        monitor.Inject(RemovableMediaMonitor::MediaInserted, "/media/u/NEW");
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0][1].toString(), QString("/media/u/NEW"));
    }
};

QTEST_GUILESS_MAIN(RemovableMediaTest)
#include "RemovableMediaTest.moc"

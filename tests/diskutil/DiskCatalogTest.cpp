// The lsblk → property-list translation on device lists recorded on several machines.

#include "DiskCatalog.h"
#include "DiskutilRun.h"

#include <QVariant>
#include <gtest/gtest.h>

namespace {

// A parse failure is recorded and an empty catalog returned, so the calling test fails with the
// parser's message instead of reading an empty optional.
DiskCatalog load(const QString& fixture)
{
    QString error;
    std::optional<DiskCatalog> c = DiskCatalog::fromLsblkJson(diskFixture(fixture), &error);
    EXPECT_TRUE(c.has_value()) << fixture.toStdString() << ": " << error.toStdString();
    return c.value_or(DiskCatalog());
}

// The root file system reports its own free space; every other one is unknown to statvfs here,
// so lsblk's figure is used.
std::optional<quint64> freeSpace(const QString& mountPoint)
{
    // 4242 marks a figure that came from this callback. Returning nullopt makes infoPlist() fall
    // back, so /boot/efi shows lsblk's 530579456 while "/" shows 4242.
    return mountPoint == QLatin1String("/") ? std::optional<quint64>(4242) : std::nullopt;
}

// Takes the same route as a real query: resolve the argument to an index, then build the property
// list for it. An unknown device already fails here, so the empty map cannot let an "absent" case
// pass unnoticed.
QVariantMap info(const DiskCatalog& c, const QString& device)
{
    QString error;
    const int i = c.resolve(device, &error);
    EXPECT_GE(i, 0) << device.toStdString() << ": " << error.toStdString();
    return i < 0 ? QVariantMap() : c.infoPlist(i, freeSpace);
}

// An invalid QVariant, which differs from an empty string: VolumeName "" means the key is there
// with no text.
const QVariant absent;

struct KeyCase {
    QString fixture, device, key;
    QVariant expected; // absent: the key must be missing
};

// GoogleTest uses this to print the parameter of a failing case. It has to be in the same
// namespace as KeyCase to be found by argument-dependent lookup.
std::ostream& operator<<(std::ostream& os, const KeyCase& k)
{
    return os << k.fixture.toStdString() << " " << k.device.toStdString() << " " << k.key.toStdString();
}

const QString nvme = QStringLiteral("nvme-luks-lvm.json");
const QString desk = QStringLiteral("sata-usb-desktop.json");
const QString btrfs = QStringLiteral("btrfs-subvolumes.json");

// The C++ type of each expected value selects the comparison in the test below, so sizes must be
// written as quint64 and flags as bool. Some rules show only across rows: DiskUUID is the
// partition's own UUID where there is a partition, and the file system's on a whole device such as
// the exFAT stick. MountPoint prefers "/" even when, as on the btrfs partition, "/home" comes
// first in MountPoints.
std::vector<KeyCase> keyCases()
{
    return {
        // NVMe laptop: EFI, /boot, LUKS holding LVM with the root file system and swap; snaps.
        {nvme, "nvme0n1p1", "Content", "EFI"},
        {nvme, "nvme0n1p1", "FilesystemName", "MS-DOS FAT32"},
        {nvme, "nvme0n1p1", "MountPoint", "/boot/efi"},
        {nvme, "nvme0n1p1", "BusProtocol", "PCI-Express"},
        {nvme, "nvme0n1p1", "ParentWholeDisk", "nvme0n1"},
        {nvme, "nvme0n1p1", "DiskUUID", "0B1C2D3E-4F50-4A61-8B72-93A4B5C6D7E8"},
        {nvme, "nvme0n1p1", "FreeSpace", quint64(530579456)},
        {nvme, "nvme0n1p3", "FilesystemType", "crypto_LUKS"},
        {nvme, "nvme0n1p3", "FilesystemName", absent},
        {nvme, "nvme0n1p3", "MountPoint", absent},
        {nvme, "nvme0n1p3", "Ejectable", false},
        {nvme, "dm-1", "FilesystemName", "ext4"},
        {nvme, "dm-1", "MountPoint", "/"},
        {nvme, "dm-1", "VolumeName", "/"}, // unlabelled, yet never a nameless support volume
        {nvme, "dm-1", "FreeSpace", quint64(4242)},
        {nvme, "dm-1", "TotalSize", quint64(980501151744)},
        {nvme, "dm-1", "BusProtocol", "PCI-Express"}, // through LUKS and LVM to the drive
        {nvme, "dm-1", "WholeDisk", true},
        {nvme, "dm-1", "ParentWholeDisk", "dm-1"},
        {nvme, "dm-1", "DiskUUID", "E4F5A6B7-C8D9-4EAF-B0C1-D2E3F4A5B6C7"},
        {nvme, "dm-2", "FilesystemName", absent}, // swap
        {nvme, "dm-2", "MountPoint", absent},
        {nvme, "loop0", "BusProtocol", "Disk Image"},
        {nvme, "loop0", "Writable", false},
        {nvme, "loop0", "FilesystemName", "squashfs"},
        {nvme, "loop0", "Content", "Disk_Image"}, // a read-only snap image: not the user's volume

        // Desktop: SATA SSD and hard disk, DVD drive, USB stick, unformatted USB disk, disk image.
        {desk, "sda2", "VolumeName", "/"},
        {desk, "sda2", "BusProtocol", "SATA"},
        {desk, "sda2", "Internal", true},
        {desk, "sda3", "FilesystemName", "NTFS"},
        {desk, "sda3", "VolumeName", "Data"},
        {desk, "sda3", "Content", "Microsoft Basic Data"},
        {desk, "sdb1", "VolumeName", "Backup"},
        {desk, "sdb1", "MountPoint", absent},
        {desk, "sdb1", "FreeSpace", quint64(0)},
        {desk, "sdb1", "Content", "Linux"},
        {desk, "sdb1", "DiskUUID", "7C1F0E2A-01"},
        {desk, "sdb1", "SolidState", false},
        {desk, "sdc1", "BusProtocol", "USB"},
        {desk, "sdc1", "Ejectable", true},
        {desk, "sdc1", "Removable", true},
        {desk, "sdc1", "Content", "DOS_FAT_32"},
        {desk, "sdc1", "FilesystemName", "MS-DOS FAT32"},
        {desk, "sdc1", "VolumeName", "KINGSTON"},
        {desk, "sdc1", "MountPoint", "/media/lin/KINGSTON"},
        {desk, "sdc1", "FreeSpace", quint64(30988369920)},
        {desk, "sdd", "Content", ""}, // unformatted: no table, no file system
        {desk, "sdd", "FilesystemName", absent},
        {desk, "sdd", "VolumeName", ""},
        {desk, "sdd", "Ejectable", true}, // a USB disk that is not "removable media" still is
        {desk, "sdd", "Removable", false},
        {desk, "sdd", "DiskUUID", absent},
        {desk, "sdd", "Content", ""},
        {desk, "sr0", "Ejectable", true},
        {desk, "loop3", "BusProtocol", "Disk Image"},
        {desk, "loop3", "VolumeName", "IMAGE"},
        {desk, "loop3", "Content", ""}, // a writable image the user attached

        // btrfs subvolumes, swap on zram, a whole-disk exFAT stick.
        {btrfs, "nvme0n1p3", "MountPoint", "/"},
        {btrfs, "nvme0n1p3", "MountPoints", QStringList{"/home", "/"}},
        {btrfs, "nvme0n1p3", "FilesystemName", "Btrfs"},
        {btrfs, "nvme0n1p3", "VolumeName", "fedora"},
        {btrfs, "nvme0n1p2", "Content", "Linux_Boot"},
        {btrfs, "zram0", "FilesystemName", absent},
        {btrfs, "zram0", "MountPoint", absent},
        {btrfs, "zram0", "BusProtocol", absent},
        {btrfs, "sdb", "FilesystemName", "ExFAT"},
        {btrfs, "sdb", "VolumeName", "STICK"},
        {btrfs, "sdb", "Ejectable", true},
        {btrfs, "sdb", "MountPoint", absent},
        {btrfs, "sdb", "DiskUUID", "64A5-F009"},
        {btrfs, "sdb", "WholeDisk", true},

        // This build machine, recorded: a virtio disk without partitions.
        {"virtio-vm.json", "vda", "BusProtocol", "Virtual Interface"},
        {"virtio-vm.json", "vda", "MountPoint", "/"},
        {"virtio-vm.json", "vda", "Content", ""},
    };
}

// Each KeyCase becomes a test of its own, so one wrong key does not hide the others.
class InfoKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(InfoKeys, HoldTheValueTheInventoryReads)
{
    const KeyCase& k = GetParam();
    // The fixture is parsed anew for each case, so no case depends on another.
    const QVariantMap i = info(load(k.fixture), k.device);
    // Absent cases must return here, because the checks below require the key to exist.
    if (!k.expected.isValid()) {
        EXPECT_FALSE(i.contains(k.key)) << i.value(k.key).toString().toStdString();
        return;
    }
    // Needed before the conversions: a missing key yields an invalid QVariant, which converts to
    // false, 0 or "" and would satisfy cases such as Ejectable false, FreeSpace 0 or an empty
    // Content.
    ASSERT_TRUE(i.contains(k.key));
    const QVariant got = i.value(k.key);
    // A list does not convert to a single string, so it needs its own branch. Numbers are compared
    // by value, whichever integer type the catalog stored.
    if (k.expected.typeId() == QMetaType::QStringList)
        EXPECT_EQ(got.toStringList(), k.expected.toStringList());
    else if (k.expected.typeId() == QMetaType::ULongLong)
        EXPECT_EQ(got.toULongLong(), k.expected.toULongLong());
    else if (k.expected.typeId() == QMetaType::Bool)
        EXPECT_EQ(got.toBool(), k.expected.toBool());
    else
        EXPECT_EQ(got.toString().toStdString(), k.expected.toString().toStdString());
}

// Instantiates the suite once per entry of keyCases(); a new row there needs no further
// registration.
INSTANTIATE_TEST_SUITE_P(RecordedMachines, InfoKeys, ::testing::ValuesIn(keyCases()));

// One disk entry per whole device, mapped devices after the one they sit on; partitions inside.
TEST(DiskCatalog, ListsWholeDevicesWithTheirPartitions)
{
    // Empty fields are significant: "sdd::" is a device with neither a partition scheme nor
    // partitions. The dm devices get entries of their own and do not appear among the partitions
    // of nvme0n1, although they are stacked on one of them.
    const struct {
        QString fixture;
        QStringList entries; // "disk: content: partition,partition"
    } cases[] = {
        {nvme,
         {"loop0:Disk_Image:", "loop1:Disk_Image:",
          "nvme0n1:GUID_partition_scheme:nvme0n1p1,nvme0n1p2,nvme0n1p3", "dm-0::", "dm-1::", "dm-2::"}},
        {desk,
         {"loop3::", "sda:GUID_partition_scheme:sda1,sda2,sda3", "sdb:FDisk_partition_scheme:sdb1",
          "sdc:FDisk_partition_scheme:sdc1", "sdd::", "sr0::"}},
        {btrfs, {"sdb::", "zram0::", "nvme0n1:GUID_partition_scheme:nvme0n1p1,nvme0n1p2,nvme0n1p3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture.toStdString());
        QStringList got;
        // toList() returns by value, so the loop keeps the list alive after the catalog and the
        // map it came from are gone.
        for (const QVariant& e : load(c.fixture).listPlist().value("AllDisksAndPartitions").toList()) {
            const QVariantMap disk = e.toMap();
            QStringList parts;
            for (const QVariant& p : disk.value("Partitions").toList())
                parts << p.toMap().value("DeviceIdentifier").toString();
            // Flattened to one string per disk, so a failure prints readable entries. The
            // comparison below also covers their order, which is not alphabetical: the btrfs
            // machine lists nvme0n1 last.
            got << disk.value("DeviceIdentifier").toString() + ":" + disk.value("Content").toString() + ":" +
                       parts.join(",");
        }
        EXPECT_EQ(got, c.entries);
    }
}

TEST(DiskCatalog, ListEntriesCarryTheFilterKeys)
{
    const QVariantList disks = load(desk).listPlist().value("AllDisksAndPartitions").toList();
    // Entry 0 is loop3, so sda is at index 1, as the list test above expects. The indexes here
    // depend on that order.
    const QVariantMap sda = disks.at(1).toMap();
    const QVariantMap efi = sda.value("Partitions").toList().at(0).toMap();
    // The partition entries carry the same keys as the info property list, so a caller can filter
    // volumes from the list alone.
    EXPECT_EQ(efi.value("Content").toString(), "EFI");
    EXPECT_EQ(efi.value("FilesystemName").toString(), "MS-DOS FAT32");
    EXPECT_EQ(efi.value("MountPoint").toString(), "/boot/efi");
    const QVariantMap root = sda.value("Partitions").toList().at(1).toMap();
    EXPECT_EQ(root.value("MountPoint").toString(), "/");
    // A whole-disk file system shows in the disk entry itself, with no partition scheme.
    const QVariantMap stick = load(btrfs).listPlist().value("AllDisksAndPartitions").toList().at(0).toMap();
    EXPECT_EQ(stick.value("Content").toString(), "");
    EXPECT_EQ(stick.value("FilesystemName").toString(), "ExFAT");
    EXPECT_TRUE(stick.value("Partitions").toList().isEmpty());
}

TEST(DiskCatalog, ResolvesEveryFormOfDeviceArgument)
{
    const DiskCatalog c = load(desk);
    // Replaces the resolving of symbolic links, so that the by-label path works without such a
    // link on the test machine. Other paths come back unchanged.
    const auto canonical = [](const QString& p) {
        return p == QLatin1String("/dev/disk/by-label/KINGSTON") ? QStringLiteral("/dev/sdc1") : p;
    };
    // A trailing slash is ignored, both after a mount point and after a volume name. In
    // "/Volumes///" the prefix and one trailing slash go, which leaves "/", the name of the root
    // volume. "/media/lin" only contains a mount point and must not match. An empty argument must
    // not match devices whose label or UUID is empty.
    const struct {
        QString argument, kname; // empty kname: not found
    } cases[] = {
        {"/dev/sdc1", "sdc1"},
        {"sdc1", "sdc1"},
        {"/dev/disk/by-label/KINGSTON", "sdc1"},
        {"/media/lin/KINGSTON/", "sdc1"},
        {"/Volumes/KINGSTON/", "sdc1"}, // first aid names a volume by its name
        {"/Volumes/Backup", "sdb1"},    // also when it is not mounted
        {"/Volumes///", "sda2"},        // the unlabelled root volume, named "/"
        {"0052C0E3-01", "sdc1"},        // partition UUID, any case
        {"1a2b-3c4d", "sdc1"},          // file-system UUID
        {"sdz", ""},
        {"", ""},
        {"/Volumes/Nothing/", ""},
        {"/media/lin", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.argument.toStdString());
        QString error;
        const int i = c.resolve(k.argument, canonical, &error);
        // Not found is reported twice: by the index -1 and by a message that starts with a fixed
        // phrase.
        if (k.kname.isEmpty()) {
            EXPECT_EQ(i, -1);
            EXPECT_TRUE(error.startsWith("Could not find disk")) << error.toStdString();
        } else {
            // Has to be an ASSERT, because device() must not be called with a negative index.
            ASSERT_GE(i, 0) << error.toStdString();
            EXPECT_EQ(c.device(i).kname, k.kname);
        }
    }
}

TEST(DiskCatalog, RefusesAnArgumentThatNamesTwoDevices)
{
    // Two sticks cloned from one image share their file-system UUID.
    const QByteArray json = R"({"blockdevices":[
        {"name":"sdb","type":"disk","tran":"usb","children":[{"name":"sdb1","type":"part","fstype":"vfat","uuid":"AAAA-0001","label":"TWIN"}]},
        {"name":"sdc","type":"disk","tran":"usb","children":[{"name":"sdc1","type":"part","fstype":"vfat","uuid":"AAAA-0001","label":"TWIN"}]}]})";
    QString error;
    const std::optional<DiskCatalog> c = DiskCatalog::fromLsblkJson(json, &error);
    ASSERT_TRUE(c);
    // The UUID and the label are both shared, and both must be refused. Taking the first match
    // could send an operation to the wrong stick.
    for (const char* argument : {"AAAA-0001", "/Volumes/TWIN/"}) {
        EXPECT_EQ(c->resolve(argument, &error), -1) << argument;
        EXPECT_TRUE(error.contains("more than one")) << error.toStdString();
    }
    // Only the shared identifiers are ambiguous; the device name still works. The JSON above gives
    // no "kname", so this also shows that "name" takes its place.
    EXPECT_EQ(c->device(c->resolve("sdc1", &error)).kname, "sdc1");
}

TEST(DiskCatalog, ReadsOlderLsblkAndFillsWhatUdevDidNotKnow)
{
    // util-linux before 2.37: one "mountpoint", numbers and flags as strings.
    QString error;
    // With flags as strings, "0" has to be read as false: "ro":"0" must give a writable disk,
    // although the string itself is not empty.
    std::optional<DiskCatalog> old = DiskCatalog::fromLsblkJson(
        R"({"blockdevices":[{"name":"sdb","kname":"sdb","type":"disk","size":"500107862016","rm":"0","hotplug":"1",
            "ro":"0","tran":"usb","fstype":"ext4","label":"Old","mountpoint":"/mnt/old"}]})",
        &error);
    ASSERT_TRUE(old) << error.toStdString();
    // The free-space function may be null, even for a mounted file system as here. Index 0 is the
    // only device in the list.
    QVariantMap i = old->infoPlist(0, nullptr);
    EXPECT_EQ(i.value("TotalSize").toULongLong(), 500107862016ULL);
    EXPECT_TRUE(i.value("Ejectable").toBool());
    EXPECT_TRUE(i.value("Writable").toBool());
    EXPECT_EQ(i.value("MountPoint").toString(), "/mnt/old");

    // Without udev's database lsblk knows no file systems: blkid's probe and the mount table fill in.
    DiskCatalog vm = load("virtio-vm.json");
    DiskCatalog desktop = load(desk);
    // The input is blkid's export format: KEY=value entries, with a blank line between devices.
    // The type vfat and version FAT32 together give "MS-DOS FAT32". The sdq block names a device
    // the catalog does not have and must be skipped.
    desktop.addProbedFileSystems(
        "DEVNAME=/dev/sdd\nLABEL_FATBOOT=NEW\nLABEL=NEW\nUUID=0E1F-2A3B\nVERSION=FAT32\n"
        "TYPE=vfat\nUSAGE=filesystem\n\nDEVNAME=/dev/sdq\nTYPE=ext4\n");
    // sdd has a type now and drops out, which leaves the DVD drive. Disks that carry a partition
    // table, such as sda, are not offered for probing either.
    EXPECT_EQ(desktop.unprobedPaths(), QStringList({"/dev/sr0"}));
    i = info(desktop, "sdd");
    EXPECT_EQ(i.value("FilesystemName").toString(), "MS-DOS FAT32");
    EXPECT_EQ(i.value("VolumeName").toString(), "NEW");
    EXPECT_EQ(i.value("DiskUUID").toString(), "0E1F-2A3B");
    // Checked before the mount table is added, to show that the type of vda is really unknown up
    // to here.
    EXPECT_TRUE(vm.unprobedPaths().contains("/dev/vda"));
    // Types are matched by mount point: vda is mounted at "/" and takes ext4, while /proc belongs
    // to no device and changes nothing.
    vm.addMountedTypes({{"/", "ext4"}, {"/proc", "proc"}});
    EXPECT_EQ(info(vm, "vda").value("FilesystemName").toString(), "ext4");
}

TEST(DiskCatalog, RejectsWhatIsNotLsblkJson)
{
    QString error;
    // Two ways to be wrong: text that is not JSON at all, and valid JSON without the
    // "blockdevices" key. Both give an empty optional.
    EXPECT_FALSE(DiskCatalog::fromLsblkJson("lsblk: failed to access sysfs directory", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(DiskCatalog::fromLsblkJson(R"({"devices":[]})", &error));
    // An empty machine is a valid, empty list.
    const std::optional<DiskCatalog> none = DiskCatalog::fromLsblkJson(R"({"blockdevices":[]})", &error);
    // A catalog without devices must stay distinct from a failed parse, so that a caller can tell
    // "no disks" from "lsblk did not work".
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->listPlist().value("AllDisksAndPartitions").toList().isEmpty());
}

} // namespace

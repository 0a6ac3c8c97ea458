/*
 * Checks how CVolumeMgr turns the answers of a fake diskutil into the list of volumes offered to
 * the user. writeMachine() describes one machine holding each kind of disk the rules tell apart,
 * and names() reduces the result to short strings for comparison. An entry passes two filters,
 * first its keys in the disk list and then its own info plist, so the tests look at which devices
 * were asked about as well as at what was listed. The one-second busy state is shared by all
 * CVolumeMgr objects, so a second enumeration in a test needs fixture.fireTimers() first.
 */
#include "base/Log.h"
#include "common/CommUti.h"
#include "tests/disk/DiskFixture.h"
#include "tools/disk/CVolumeMgr.h"
#include "tools/disk/VolumeObj.h"

#include <gtest/gtest.h>

using disktest::entry;
using disktest::info;

namespace {

const QString kMount = QStringLiteral("MountPoint");
const QString kName = QStringLiteral("VolumeName");
const QString kEject = QStringLiteral("Ejectable");
const QString kTotal = QStringLiteral("TotalSize");
const QString kFree = QStringLiteral("FreeSpace");
const QString kFs = QStringLiteral("FilesystemName");
const QString kContent = QStringLiteral("Content");
const QString kBus = QStringLiteral("BusProtocol");

constexpr qint64 kGB = 1000LL * 1000 * 1000;

// A machine with every kind of disk the inventory tells apart.
void writeMachine(disktest::DiskFixture& f)
{
    f.setDisks({
        // The boot disk's partition map: EFI and the APFS container's physical store.
        QVariantMap{{"DeviceIdentifier", "disk0"},
                    {"Partitions", QVariantList{entry("disk0s1", {{kContent, "EFI"}}),
                                                entry("disk0s2", {{kContent, "Apple_APFS"}})}}},
        // The APFS container.
        QVariantMap{
            {"DeviceIdentifier", "disk1"},
            {kContent, "Apple_APFS_Container"},
            {"APFSVolumes", QVariantList{entry("disk1s1", {{kMount, "/"}}),
                                         entry("disk1s2", {{kMount, "/System/Volumes/Data"}}),
                                         entry("disk1s3", {{kMount, "/System/Volumes/VM"}}),
                                         entry("disk1s4", {{kMount, "/System/Volumes/Update/mnt1"}}),
                                         entry("disk1s5", {{kMount, "/System/Volumes/Preboot"}}),
                                         entry("disk1s6"), entry("disk1s7", {{kMount, "/Volumes/Recovery"}}),
                                         entry("disk1s8", {{kFs, "Case-sensitive APFS"}})}}},
        // A USB stick: a volume, a 20 MB one, an unmounted one.
        QVariantMap{{"DeviceIdentifier", "disk2"},
                    {"Partitions", QVariantList{entry("disk2s1"), entry("disk2s2"), entry("disk2s3")}}},
        // A second internal drive: unmounted, mounted without a size, without an info plist.
        QVariantMap{{"DeviceIdentifier", "disk3"},
                    {"Partitions", QVariantList{entry("disk3s1"), entry("disk3s2"), entry("disk3s3")}}},
        // A mounted disk image.
        QVariantMap{{"DeviceIdentifier", "disk4"}, {"Partitions", QVariantList{entry("disk4s1")}}},
        // Partition-less disks: a file system on the whole disk, and a partition map only.
        QVariantMap{{"DeviceIdentifier", "disk5"}, {kContent, ""}},
        QVariantMap{{"DeviceIdentifier", "disk6"}, {kContent, "FDisk_partition_scheme"}},
    });
    // Values shared by the volumes of the APFS container. APFSContainerFree is the space they have
    // in common, and it stands in when a volume reports a FreeSpace of 0.
    const QVariantMap apfs{
        {kFs, "APFS"}, {kEject, false}, {kTotal, 500 * kGB}, {"APFSContainerFree", 120 * kGB}};
    // base is passed by value, so the shared map stays as it is. insert() replaces a key that
    // already exists, so the values in more win.
    auto with = [](QVariantMap base, const QVariantMap& more) {
        for (auto it = more.begin(); it != more.end(); ++it)
            base.insert(it.key(), it.value());
        return base;
    };
    f.setInfo("disk1", info("disk1", {{kContent, "Apple_APFS_Container"}, {kEject, false}}));
    f.setInfo(
        "disk1s1",
        info("disk1s1",
             with(apfs, {{kName, "Macintosh HD"}, {kMount, "/"}, {kFree, 0}, {"DiskUUID", "UUID-SYS"}})));
    // The list entry of VM does not rule it out by itself, so it is given an info plist. It must
    // still be missing from the result.
    f.setInfo("disk1s3", info("disk1s3", with(apfs, {{kName, "VM"}, {kMount, "/System/Volumes/VM"}})));
    // Preboot's info names disk1s6 as the recovery device, and that volume must not be listed.
    // disk1s7 is also called Recovery but is not named here, so it stays.
    f.setInfo("disk1s5", info("disk1s5", with(apfs, {{kName, "Preboot"},
                                                     {kMount, "/System/Volumes/Preboot"},
                                                     {"BooterDeviceIdentifier", "disk1s5"},
                                                     {"RecoveryDeviceIdentifier", "disk1s6"}})));
    f.setInfo("disk1s6", info("disk1s6", with(apfs, {{kName, "Recovery"}, {kMount, "/Volumes/Recovery 1"}})));
    f.setInfo("disk1s7", info("disk1s7", with(apfs, {{kName, "Recovery"}, {kMount, "/Volumes/Recovery"}})));
    f.setInfo("disk2s1", info("disk2s1", {{kName, "USB"},
                                          {kFs, "ExFAT"},
                                          {kEject, true},
                                          {kMount, "/Volumes/USB"},
                                          {kTotal, 16 * kGB},
                                          {kFree, 9 * kGB},
                                          {"DiskUUID", "UUID-USB"},
                                          {kBus, "USB"},
                                          {"Writable", true},
                                          {"ParentWholeDisk", "disk2"}}));
    // Mounted and named like the USB volume beside it, but only 20 MB in size, which is too small
    // for a partition to be listed.
    f.setInfo("disk2s2", info("disk2s2", {{kName, "SMALL"},
                                          {kFs, "MS-DOS FAT16"},
                                          {kEject, true},
                                          {kMount, "/Volumes/SMALL"},
                                          {kTotal, 20 * 1000 * 1000}}));
    f.setInfo("disk2s3",
              info("disk2s3", {{kName, "SPARE"}, {kFs, "ExFAT"}, {kEject, true}, {kTotal, 4 * kGB}}));
    // Internal and not mounted, so it is left out in spite of its 200 GB. SPARE above is not
    // mounted either, but it is external and therefore listed.
    f.setInfo(
        "disk3s1",
        info("disk3s1", {{kName, "Backup"}, {kFs, "Journaled HFS+"}, {kEject, false}, {kTotal, 200 * kGB}}));
    f.setInfo("disk3s2",
              info("disk3s2",
                   {{kName, "Work"}, {kFs, "MS-DOS FAT32"}, {kEject, false}, {kMount, "/Volumes/Work"}}));
    // It would pass on size and mount point; its bus, Disk Image, is what has to keep it out.
    f.setInfo("disk4s1", info("disk4s1", {{kName, "Installer"},
                                          {kFs, "HFS+"},
                                          {kEject, true},
                                          {kBus, "Disk Image"},
                                          {kMount, "/Volumes/Installer"},
                                          {kTotal, 300 * kGB}}));
    // At 10 MB this is smaller than SMALL, yet it is listed, because the size rule does not apply
    // to a file system on the whole disk.
    f.setInfo("disk5",
              info("disk5", {{kName, "CARD"}, {kFs, "ExFAT"}, {kEject, true}, {kTotal, 10 * 1000 * 1000}}));
    // An info plist is provided although it must not be read: the list already shows disk6 to be a
    // bare partition map.
    f.setInfo("disk6", info("disk6", {{kFs, "ExFAT"}, {kEject, true}}));
}

// Joins device and name, as in disk2s1:USB, so one comparison covers the selection, the order and
// the two Recovery volumes with the same name.
QStringList names(const QList<QVariantMap>& volumes)
{
    QStringList out;
    for (const QVariantMap& v : volumes)
        out << v.value("volumePath").toString() + QLatin1Char(':') + v.value("volumeName").toString();
    return out;
}

class InventoryTest : public ::testing::Test {
protected:
    disktest::DiskFixture fixture;
};

TEST_F(InventoryTest, EveryRuleOfTheListOnOneMachine)
{
    writeMachine(fixture);
    // A null result means that no list could be had, which is different from a list with nothing
    // in it, so this is checked before the result is used.
    const auto volumes = CVolumeMgr().enumDiskVolumesInfo();
    ASSERT_TRUE(volumes);
    // Listed: the system volume, the second Recovery, the stick's volume and its unmounted one, the
    // mounted internal volume without a size, the whole-disk file system (no size rule for it).
    EXPECT_EQ(names(*volumes), (QStringList{"disk1s1:Macintosh HD", "disk1s7:Recovery", "disk2s1:USB",
                                            "disk2s3:SPARE", "disk3s2:Work", "disk5:CARD"}));
    // Entries thrown away by the list's own keys are never asked about; nor is a partition map.
    QStringList asked;
    // The device is the third word of a recorded info call. value(2) gives an empty string for a
    // shorter call instead of reading past its end.
    for (const QStringList& c : fixture.calls("info"))
        asked << c.value(2);
    for (const char* id :
         {"/dev/disk0s1", "/dev/disk0s2", "/dev/disk1s2", "/dev/disk1s4", "/dev/disk1s8", "/dev/disk6"})
        EXPECT_FALSE(asked.contains(QLatin1String(id))) << id;
    EXPECT_TRUE(asked.contains("/dev/disk1")) << "the container's whole-disk info is read";
}

TEST_F(InventoryTest, VolumeDictionaryAndRecord)
{
    writeMachine(fixture);
    const auto volumes = CVolumeMgr().enumDiskVolumesInfo();
    // The positions used below follow the order checked in the test above: 0 is the system volume
    // and 2 the USB stick.
    ASSERT_TRUE(volumes && volumes->size() >= 3);
    // FreeSpace 0: the container's free space.
    const QVariantMap& system = volumes->at(0);
    // The volume itself reports 0 free, so the 120 GB of its container take its place. Sizes are
    // kept as decimal strings of bytes, with a readable form beside them.
    EXPECT_EQ(system.value("FreeSpace").toString(), QString::number(120 * kGB));
    EXPECT_EQ(system.value("TotalSize").toString(), QString::number(500 * kGB));
    EXPECT_EQ(system.value("volumeFreeSize").toString(), convertSize2String(quint64(120 * kGB)));
    EXPECT_EQ(system.value("volumeTotalSize").toString(), convertSize2String(quint64(500 * kGB)));

    const VolumeObjPtr usb = VolumeObj::fromVolumeInfo(volumes->at(2));
    EXPECT_EQ(usb->volumeName, "USB");
    EXPECT_EQ(usb->volumePath, "disk2s1");
    EXPECT_EQ(usb->volumeMountPoint, "/Volumes/USB");
    EXPECT_EQ(usb->volumeTotalSizeNum, 16 * kGB);
    EXPECT_EQ(usb->volumeFreeSizeNum, 9 * kGB);
    EXPECT_EQ(usb->diskType, "ExFAT");
    EXPECT_EQ(usb->diskUUID, "UUID-USB");
    EXPECT_EQ(usb->BusProtocol, "USB");
    EXPECT_EQ(usb->parentWholeDisk, "disk2");
    EXPECT_TRUE(usb->isWritable);
    EXPECT_TRUE(usb->bCanEject);
}

TEST_F(InventoryTest, MissingKeysReadAsNothing)
{
    // No name: "Untitled"; no sizes: 0; no Ejectable: internal.
    const QVariantMap v = CVolumeMgr::MakeVolumeInfo(info("disk9s1", {{kMount, "/mnt/x"}}));
    EXPECT_EQ(v.value("volumeName").toString(), "Untitled");
    EXPECT_EQ(v.value("FreeSpace").toString(), "0");
    EXPECT_EQ(v.value("TotalSize").toString(), "0");
    // A missing UUID leaves the key out altogether and does not store an empty value.
    EXPECT_FALSE(v.contains("DiskUUID"));
    EXPECT_FALSE(VolumeObj::fromVolumeInfo(v)->bCanEject);
    // An empty name on an internal volume with a size is skipped; a missing one is not.
    fixture.setDisks({QVariantMap{{"DeviceIdentifier", "disk7"},
                                  {"Partitions", QVariantList{entry("disk7s1"), entry("disk7s2")}}}});
    // Both volumes are internal, mounted and 1 GB in size. The only difference that counts is that
    // the first has an empty name and the second has none at all, which reads as Untitled.
    fixture.setInfo("disk7s1", info("disk7s1", {{kName, ""}, {kMount, "/mnt/a"}, {kTotal, kGB}}));
    fixture.setInfo("disk7s2", info("disk7s2", {{kMount, "/mnt/b"}, {kTotal, kGB}}));
    const auto volumes = CVolumeMgr().enumDiskVolumesInfo();
    ASSERT_TRUE(volumes);
    EXPECT_EQ(names(*volumes), QStringList{"disk7s2:Untitled"});
}

TEST_F(InventoryTest, BusyForOneSecondFromTheStart)
{
    writeMachine(fixture);
    EXPECT_TRUE(CVolumeMgr().enumDiskVolumesInfo());
    EXPECT_TRUE(CVolumeMgr::isBusy());
    // Each call uses a new temporary object, so the refusal proves that the busy state is shared
    // and not kept per object. The single list call below shows that the second run stopped before
    // it reached the tool.
    EXPECT_FALSE(CVolumeMgr().enumDiskVolumesInfo()) << "a second run within the second gives nothing";
    EXPECT_EQ(fixture.calls("list").size(), 1);
    // Firing the timers ends the busy second without waiting for it, and the next run succeeds.
    fixture.fireTimers();
    EXPECT_TRUE(CVolumeMgr().enumDiskVolumesInfo());
}

TEST_F(InventoryTest, NoListIsLoggedAndGivesNothing)
{
    fixture.setNoList();
    // The capture has to be open before the run for the error line to be caught.
    Log::Capture log;
    EXPECT_FALSE(CVolumeMgr().enumDiskVolumesInfo());
    EXPECT_TRUE(log.contains("diskutil list error"));
}

} // namespace

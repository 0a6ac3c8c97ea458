/*
 * Checks how a mountinfo table is reduced to the mount points of real volumes and how changes
 * between two readings are announced. MountInfoWatcher keeps the set from its last reading;
 * tableChanged() reads the table again and emits didMount and didUnmount for the differences. The
 * static mountPoints() does the parsing and filtering, and is tested on literal tables. The last
 * test follows a signal one step further, through WatchMountUnmount to its own notifications.
 */
#include "platform/linux/MountInfoWatcher.h"
#include "tests/disk/DiskFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/disk/WatchMountUnmount.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds an entry that passes the volume filter: its root field is "/" and its source is a /dev
// path. The mount point must already be in the kernel's escaped form.
QByteArray line(const char* mountPoint)
{
    return QByteArray("36 35 98:0 / ") + mountPoint + " rw,noatime master:1 - ext4 /dev/sda1 rw\n";
}

TEST(MountInfoWatcherTest, MountPointsAreDecodedAndComparedOnEachChange)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mountinfo");
    TestEnv::writeFile(table, line("/") + line("/boot"));
    // The table has to exist before this point: the watcher takes its starting set here, which is
    // why "/" is not announced later.
    platform::MountInfoWatcher watcher(table);
    QSignalSpy mounted(&watcher, &platform::MountWatcher::didMount);
    QSignalSpy unmounted(&watcher, &platform::MountWatcher::didUnmount);

    // Written in place: the watcher reads the same file through its descriptor.
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(line("/") + line("/media/me/MY\\040STICK") + line("/media/me/tab\\011and\\134back"));
    // Closing flushes the buffered text; without it the call below could still read an empty
    // table.
    f.close();
    watcher.tableChanged();

    QStringList added;
    for (const QList<QVariant>& s : mounted)
        added << s.at(0).toString();
    // Sorted because the order of announcements within one change is not part of the contract. The
    // octal escapes \040, \011 and \134 come back as space, tab and backslash.
    added.sort();
    EXPECT_EQ(added, (QStringList{"/media/me/MY STICK", "/media/me/tab\tand\\back"}));
    ASSERT_EQ(unmounted.size(), 1);
    EXPECT_EQ(unmounted.at(0).at(0).toString(), "/boot");

    watcher.tableChanged(); // nothing changed: nothing announced
    EXPECT_EQ(mounted.size(), 2);
    EXPECT_EQ(unmounted.size(), 1);
}

// Containers, sandboxes and test runs mount and unmount all the time; only a device is a volume.
TEST(MountInfoWatcherTest, OnlyMountsOfADeviceAreVolumes)
{
    // Kept are entries with a /dev source and "/" as root field, even on a loop device. Entry 47
    // has a device but shows only a folder of it, and entry 46 lacks the " - " separator. The
    // number of optional fields before that separator varies from none to two, so the type and
    // source must be located from it, not by a fixed column.
    const QByteArray table =
        "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 22 0:34 / /tmp/test-x/mnt rw,relatime shared:5 master:1 - tmpfs tmpfs rw\n"
        "41 22 0:35 / /var/lib/docker/overlay2/merged rw - overlay overlay rw,lowerdir=/a\n"
        "42 22 0:36 / /net/share rw - nfs4 server:/export rw\n"
        "43 22 0:37 / /proc rw - proc proc rw\n"
        "44 22 8:17 / /media/me/USB rw,nosuid shared:9 - fuseblk /dev/sdb1 rw\n"
        "45 22 7:0 / /tmp/test-y/btrfs rw - btrfs /dev/loop0 rw\n"
        "47 22 8:1 /tmp/test-z/data /tmp/test-z/view rw - ext4 /dev/sda1 rw\n"
        "46 22 0:38 / /broken rw\n";
    QStringList points = platform::MountInfoWatcher::mountPoints(table).values();
    points.sort();
    EXPECT_EQ(points, (QStringList{"/", "/media/me/USB", "/tmp/test-y/btrfs"}));
}

// A btrfs subvolume mounted on its own is a volume; a folder of it bound elsewhere is not.
TEST(MountInfoWatcherTest, ASubvolumeMountedAloneIsAVolume)
{
    // The root field is compared with the subvol option: /@data equals subvol=/@data and is kept,
    // while /@data/photos lies below it and is dropped.
    const QByteArray table = "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                             "50 22 0:45 /@data /media/me/data rw - btrfs /dev/sdc1 rw,subvol=/@data\n"
                             "51 22 0:45 /@data/photos /tmp/view rw - btrfs /dev/sdc1 rw,subvol=/@data\n";
    QStringList points = platform::MountInfoWatcher::mountPoints(table).values();
    points.sort();
    EXPECT_EQ(points, (QStringList{"/", "/media/me/data"}));
}

TEST(MountInfoWatcherTest, NotificationsArePassedOnWithTheMountedPath)
{
    disktest::DiskFixture fixture;
    WatchMountUnmount watch;
    QSignalSpy mount(&watch, &WatchMountUnmount::MCVolumeMount);
    QSignalSpy unmount(&watch, &WatchMountUnmount::MCVolumeUnmount);
    // Qt signals are public functions, so the test can raise them itself and needs no real mount.
    emit watch.watcher()->didMount("/Volumes/USB");
    emit watch.watcher()->didUnmount("/Volumes/Old");
    ASSERT_EQ(mount.size(), 1);
    EXPECT_EQ(mount.at(0).at(0).toMap().value("NSDevicePath").toString(), "/Volumes/USB");
    ASSERT_EQ(unmount.size(), 1);
    EXPECT_EQ(unmount.at(0).at(0).toMap().value("NSDevicePath").toString(), "/Volumes/Old");
    EXPECT_STREQ(MCVolumeMountNotification, "MCVolumeMount");
    EXPECT_STREQ(MCVolumeUnmountNotification, "MCVolumeUnmount");
}

} // namespace

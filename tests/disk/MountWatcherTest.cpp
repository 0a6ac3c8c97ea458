#include "platform/linux/MountInfoWatcher.h"
#include "tests/disk/DiskFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/disk/WatchMountUnmount.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray line(const char* mountPoint)
{
    return QByteArray("36 35 98:0 / ") + mountPoint + " rw,noatime master:1 - ext4 /dev/sda1 rw\n";
}

TEST(MountInfoWatcherTest, MountPointsAreDecodedAndComparedOnEachChange)
{
    QTemporaryDir dir;
    const QString table = dir.filePath("mountinfo");
    TestEnv::writeFile(table, line("/") + line("/boot"));
    platform::MountInfoWatcher watcher(table);
    QSignalSpy mounted(&watcher, &platform::MountWatcher::didMount);
    QSignalSpy unmounted(&watcher, &platform::MountWatcher::didUnmount);

    // Written in place: the watcher reads the same file through its descriptor.
    QFile f(table);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(line("/") + line("/media/me/MY\\040STICK") + line("/media/me/tab\\011and\\134back"));
    f.close();
    watcher.tableChanged();

    QStringList added;
    for (const QList<QVariant>& s : mounted)
        added << s.at(0).toString();
    added.sort();
    EXPECT_EQ(added, (QStringList{"/media/me/MY STICK", "/media/me/tab\tand\\back"}));
    ASSERT_EQ(unmounted.size(), 1);
    EXPECT_EQ(unmounted.at(0).at(0).toString(), "/boot");

    watcher.tableChanged(); // nothing changed: nothing announced
    EXPECT_EQ(mounted.size(), 2);
    EXPECT_EQ(unmounted.size(), 1);
}

TEST(MountInfoWatcherTest, NotificationsArePassedOnWithTheMountedPath)
{
    disktest::DiskFixture fixture;
    WatchMountUnmount watch;
    QSignalSpy mount(&watch, &WatchMountUnmount::MCVolumeMount);
    QSignalSpy unmount(&watch, &WatchMountUnmount::MCVolumeUnmount);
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

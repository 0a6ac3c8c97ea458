// The Linux file-system facts against fixture copies of /proc and /sys.

#include "platform/linux/LinuxFileSystems.h"

#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

using platform::LinuxFileSystems;

// Checks how LinuxFileSystems parses a mount table, picks the mount for a path and finds out what
// kind of disk a file is on. Parsing and lookup work on literal text with invented device numbers.
// The disk test builds small proc and sys trees in a temporary folder and hands their paths to the
// constructor. The last test asks the running system instead.
const QByteArray kMountInfo =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "30 22 0:41 / /mnt/my\\040disk rw,relatime shared:5 master:2 - btrfs /dev/sdb2 rw\n"
    "31 22 0:42 / /mnt/my rw - ntfs3 /dev/sdc1 rw\n"
    "malformed line\n";

TEST(LinuxFileSystems, ReadsTheMountTable)
{
    const QList<LinuxFileSystems::Mount> mounts = LinuxFileSystems::parseMountInfo(kMountInfo);
    // Four lines go in and three mounts come out: the malformed one is dropped without spoiling
    // the rest. The good lines carry one, two and no optional fields before the dash, so the type
    // cannot be read at a fixed position.
    ASSERT_EQ(mounts.size(), 3);
    // The kernel writes a space in a mount point as \040, its octal code, and the parser has to
    // turn it back or no path would match.
    EXPECT_EQ(mounts[1].mountPoint, QStringLiteral("/mnt/my disk"));
    EXPECT_EQ(mounts[1].type, QStringLiteral("btrfs"));
    EXPECT_EQ(mounts[1].source, QStringLiteral("/dev/sdb2"));
    EXPECT_EQ(mounts[1].major, 0u);
    EXPECT_EQ(mounts[1].minor, 41u);

    struct Case {
        unsigned major, minor;
        const char* path;
        const char* mountPoint; // null: none
    };
    const Case cases[] = {
        {254, 0, "/home/u/file", "/"},
        {0, 41, "/mnt/my disk/x", "/mnt/my disk"},
        {0, 42, "/mnt/my/x", "/mnt/my"},
        {0, 42, "/mnt/mystery", nullptr}, // a prefix of the name is not the folder
        {0, 41, "/mnt/my/x", nullptr},    // another device
    };
    for (const Case& c : cases) {
        // Device number and path must both fit, so a null result is an expected answer here and m
        // is tested before it is read.
        const LinuxFileSystems::Mount* m = LinuxFileSystems::mountFor(mounts, c.major, c.minor, c.path);
        if (c.mountPoint)
            EXPECT_EQ(m ? m->mountPoint : QString(), QString::fromUtf8(c.mountPoint)) << c.path;
        else
            EXPECT_EQ(m, nullptr) << c.path;
    }
}

TEST(LinuxFileSystems, TellsSolidStateFromTheDiskQueue)
{
    QTemporaryDir root;
    const QString file = TestEnv::writeFile(root.filePath("data/file"), "x");
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The links below carry the real device number of the temporary folder, because that is what
    // the system reports for the file.
    const QString devNumber = QStringLiteral("%1:%2").arg(major(st.st_dev)).arg(minor(st.st_dev));

    // The file's device is a partition of a disk; both ways of finding it lead there.
    const QString sys = root.filePath("sys");
    // The partition's folder lies inside its disk's folder, and the queue data is written only for
    // the disk. The lookup has to climb from fakedisk1 to fakedisk to find it.
    const QString partition = sys + "/devices/pci0/block/fakedisk/fakedisk1";
    QDir().mkpath(partition);
    QDir().mkpath(sys + "/dev/block");
    QDir().mkpath(sys + "/class/block");
    ASSERT_TRUE(TestEnv::symlink(partition, sys + "/dev/block/" + devNumber));
    ASSERT_TRUE(TestEnv::symlink(partition, sys + "/class/block/fakedisk1"));
    TestEnv::writeFile(root.filePath("proc/self/mountinfo"),
                       "22 1 " + devNumber.toLatin1() + " / / rw - ext4 /dev/fakedisk1 rw\n");
    const LinuxFileSystems fs(root.filePath("proc"), sys, root.filePath("udev"));

    // There is no rotational file yet, so the answer must be Unknown and not a guess at either
    // kind.
    EXPECT_EQ(fs.medium(file), platform::Medium::Unknown);
    TestEnv::writeFile(sys + "/devices/pci0/block/fakedisk/queue/rotational", "0\n");
    EXPECT_EQ(fs.medium(file), platform::Medium::SolidState);
    // The same object is asked again after the file changes from 0 to 1, so an answer remembered
    // from the first call would fail here.
    TestEnv::writeFile(sys + "/devices/pci0/block/fakedisk/queue/rotational", "1\n");
    EXPECT_EQ(fs.medium(file), platform::Medium::Rotational);
    EXPECT_EQ(fs.medium(root.filePath("missing")), platform::Medium::Unknown);
}

TEST(LinuxFileSystems, NamesTheTypeOfARealVolume)
{
    QTemporaryDir dir;
    const platform::VolumeInfo info = LinuxFileSystems().volumeInfo(dir.path());
    EXPECT_TRUE(info.result);
    // The type depends on the machine that runs the test, so it only has to be non-empty.
    EXPECT_FALSE(info.type.isEmpty());
    EXPECT_TRUE(info.writable);
    EXPECT_FALSE(LinuxFileSystems().volumeInfo(dir.filePath("missing")).result);
    EXPECT_FALSE(LinuxFileSystems().isImmutable(TestEnv::writeFile(dir.filePath("f"), "x")));
}

} // namespace

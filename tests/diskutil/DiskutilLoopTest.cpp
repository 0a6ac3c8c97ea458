// A real round trip on a loop device made from an image file in a temporary folder: the only
// device this test ever acts on. Needs root and loop devices; skipped otherwise.

#include "DiskutilRun.h"
#include "base/PlistFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <unistd.h>

namespace {

QByteArray runTool(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return p.readAllStandardOutput();
}

// Where the loop device is mounted now, from the kernel's table.
QStringList mountsOf(const QString& device)
{
    QStringList found;
    QFile mounts("/proc/self/mounts");
    if (mounts.open(QIODevice::ReadOnly))
        for (const QByteArray& line : mounts.readAll().split('\n'))
            if (line.startsWith(device.toUtf8() + ' '))
                found << QString::fromUtf8(line.split(' ').value(1));
    return found;
}

// The loop device over the image; unmounted and detached however the test ends.
class LoopDevice {
public:
    explicit LoopDevice(const QString& image)
    {
        int status = -1;
        m_device = QString::fromUtf8(runTool("losetup", {"--find", "--show", image}, &status)).trimmed();
        if (status != 0)
            m_device.clear();
    }
    ~LoopDevice()
    {
        if (m_device.isEmpty())
            return;
        for (const QString& mp : mountsOf(m_device)) {
            runTool("umount", {mp});
            if (mp.startsWith("/run/media/"))
                QDir().rmdir(mp);
        }
        runTool("losetup", {"--detach", m_device});
    }
    const QString& device() const { return m_device; }

private:
    QString m_device;
};

struct Step {
    DiskutilRun run;
    QVariantMap info; // the device's info after the step
};

// Whether the kernel can mount a file system type (built in, or a module it can load).
bool kernelMounts(const QString& type)
{
    QFile known("/proc/filesystems");
    if (known.open(QIODevice::ReadOnly) && known.readAll().split('\n').contains("\t" + type.toUtf8()))
        return true;
    const QString release = QString::fromUtf8(runTool("uname", {"-r"})).trimmed();
    const QString folder = type == "vfat" ? "fat" : type;
    return QFileInfo::exists("/lib/modules/" + release + "/kernel/fs/" + folder);
}

struct RoundTrip {
    const char* format; // given to eraseVolume
    const char* kernelType;
    const char* shownType; // FilesystemName afterwards
    const char* tool;      // the checker, to know the machine has the file system's tools
    // The label and the file system's signature as they lie in the image.
    qint64 labelOffset, labelLength, magicOffset;
    QByteArray label, magic;
};

std::ostream& operator<<(std::ostream& os, const RoundTrip& t)
{
    return os << t.format;
}

class DiskutilLoopRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(DiskutilLoopRoundTrip, FormatsRenamesUnmountsMountsAndVerifiesALoopDevice)
{
    const RoundTrip& t = GetParam();
    if (::geteuid() != 0)
        GTEST_SKIP() << "the loop round trip needs root";
    for (const char* tool : {"losetup", t.tool})
        if (!QFile::exists(QString("/usr/sbin/") + tool) && !QFile::exists(QString("/sbin/") + tool))
            GTEST_SKIP() << tool << " is not installed";
    // Without the kernel's driver the file system is still made, named and checked for real; only
    // the mount steps are left out.
    const bool mountable = kernelMounts(t.kernelType);
    if (!mountable)
        std::cout << "[   NOTE   ] this kernel cannot mount " << t.kernelType << ": mount steps left out\n";

    QTemporaryDir dir;
    const QString image = dir.filePath("volume.img");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(64 * 1024 * 1024));
    }
    LoopDevice loop(image);
    if (loop.device().isEmpty())
        GTEST_SKIP() << "no loop device could be attached";
    const QString id = loop.device().section('/', -1);
    const QString path = qEnvironmentVariable("PATH");

    const auto step = [&](const QStringList& args) {
        Step s;
        s.run = runDiskutil(args, path);
        const DiskutilRun i = runDiskutil({"info", "-plist", loop.device()}, path);
        s.info = PlistFile::parse(i.out).value_or(QVariant()).toMap();
        return s;
    };

    // The new device is in the list, as a disk image.
    const DiskutilRun list = runDiskutil({"list", "-plist"}, path);
    ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
    EXPECT_TRUE(PlistFile::parse(list.out)
                    .value_or(QVariant())
                    .toMap()
                    .value("AllDisks")
                    .toStringList()
                    .contains(id));

    Step s = step({"eraseVolume", t.format, "BRINDLE", id});
    ASSERT_EQ(s.run.exitCode, 0) << s.run.err.toStdString() << s.run.out.toStdString();
    EXPECT_EQ(s.info.value("FilesystemName").toString(), t.shownType);
    EXPECT_EQ(s.info.value("VolumeName").toString(), "BRINDLE");
    EXPECT_EQ(s.info.value("BusProtocol").toString(), "Disk Image");
    if (mountable) {
        EXPECT_TRUE(s.run.err.isEmpty()) << s.run.err.toStdString();
        EXPECT_FALSE(s.info.value("MountPoint").toString().isEmpty());
        EXPECT_GT(s.info.value("FreeSpace").toLongLong(), 0);
    }

    s = step({"rename", loop.device(), "RENAMED"});
    ASSERT_EQ(s.run.exitCode, 0) << s.run.err.toStdString();
    EXPECT_EQ(s.info.value("VolumeName").toString(), "RENAMED");

    if (mountable) {
        s = step({"unmount", id});
        ASSERT_EQ(s.run.exitCode, 0) << s.run.err.toStdString();
        EXPECT_FALSE(s.info.contains("MountPoint"));
        EXPECT_TRUE(mountsOf(loop.device()).isEmpty());

        s = step({"mount", id});
        ASSERT_EQ(s.run.exitCode, 0) << s.run.err.toStdString();
        EXPECT_EQ(mountsOf(loop.device()).size(), 1);
    }

    s = step({"verifyVolume", "/Volumes/RENAMED/"});
    EXPECT_EQ(s.run.exitCode, 0) << s.run.err.toStdString() << s.run.out.toStdString();
    EXPECT_TRUE(s.run.out.contains("appears to be OK")) << s.run.out.toStdString();
    EXPECT_EQ(mountsOf(loop.device()).size(), mountable ? 1 : 0); // mounted again after the check

    if (mountable) {
        s = step({"unmount", id});
        ASSERT_EQ(s.run.exitCode, 0) << s.run.err.toStdString();
    }

    // The image itself now holds the new file system with the new name.
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(4096);
    EXPECT_EQ(head.mid(t.magicOffset, t.magic.size()), t.magic);
    EXPECT_EQ(head.mid(t.labelOffset, t.labelLength), t.label);
}

INSTANTIATE_TEST_SUITE_P(Formats, DiskutilLoopRoundTrip,
                         ::testing::Values(
                             // FAT32 boot sector: label at 0x47, type text at 0x52.
                             RoundTrip{"MS-DOS FAT32", "vfat", "MS-DOS FAT32", "fsck.vfat", 0x47, 11, 0x52,
                                       "RENAMED    ", "FAT32   "},
                             // ext4 superblock at 1024: magic 0xEF53 at 0x38, volume name at 0x78.
                             RoundTrip{"Journaled HFS+", "ext4", "ext4", "e2fsck", 1024 + 0x78, 16,
                                       1024 + 0x38, QByteArray("RENAMED\0\0\0\0\0\0\0\0\0", 16),
                                       QByteArray("\x53\xef", 2)}));

} // namespace

/*
 * Checks drive lookup, the hwmon temperature fallback and sense-data decoding without touching
 * real hardware. The lookup tests build a small sysfs tree in a temporary directory and hand its
 * root to LinuxDriveHealth, together with a dev path below it that is never created. The sensor
 * test also installs that object in the current platform, because CSMARTAttribute finds its drive
 * there. The last two tests need no tree: they feed byte buffers and plain temperatures to static
 * helpers and check what comes out.
 */
#include "platform/linux/LinuxDriveHealth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/disk/CSMARTAttribute.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// A fake /sys: block devices with their attributes.
class SysTree {
public:
    QString root() const { return m_dir.path(); }
    // The removable flag decides whether a device counts as internal: "0" keeps it, "1" drops it
    // from the list.
    SysTree& disk(const QString& name, QByteArray removable = "0")
    {
        TestEnv::writeFile(block(name) + "/removable", removable + "\n");
        return *this;
    }
    // The file may include subdirectories, as in "device/hwmon3/name". The added newline matches
    // how sysfs ends its values, so the reader has to trim it.
    SysTree& attr(const QString& name, const QString& file, const QByteArray& value)
    {
        TestEnv::writeFile(block(name) + "/" + file, value + "\n");
        return *this;
    }
    QString block(const QString& name) const { return m_dir.path() + "/block/" + name; }

private:
    // Deleted together with the SysTree, so the tree must outlive every lookup made in it.
    QTemporaryDir m_dir;
};

TEST(LinuxDriveHealth, Disk0IsTheFirstInternalWholeDisk)
{
    SysTree sys;
    sys.disk("loop0").disk("zram0").disk("sr0").disk("dm-0").disk("mmcblk9", "1").disk("vdb").disk("sda");
    platform::LinuxDriveHealth health(sys.root(), sys.root() + "/dev");
    // The result is ordered by name, although vdb was created before sda.
    EXPECT_EQ(health.internalDisks(), (QStringList{"sda", "vdb"}));
    // The number is an index into internalDisks(): disk0 gives sda, and disk1s2 gives entry 1,
    // vdb, with the slice ignored. An index past the end, or no number at all as in "diskette",
    // gives null.
    EXPECT_EQ(health.matchBsdName("disk0")->deviceName, "sda");
    EXPECT_EQ(health.matchBsdName("disk1s2")->deviceName, "vdb");
    EXPECT_EQ(health.matchBsdName("disk2"), nullptr);
    EXPECT_EQ(health.matchBsdName("diskette"), nullptr);

    // Any other path: a kernel device or one of its partitions.
    sys.attr("sda", "sda1/partition", "1");
    EXPECT_EQ(health.entryFromPath("/dev/sda1")->deviceName, "sda");
    EXPECT_EQ(health.entryFromPath("/dev/vdb")->deviceName, "vdb");
    EXPECT_EQ(health.entryFromPath("/dev/nothing"), nullptr);
    // Joined to the block directory, ".." would name a directory that does exist, so existence
    // alone must not count as a match.
    EXPECT_EQ(health.entryFromPath("/dev/.."), nullptr);

    // No ATA, no sensor: located, but without SMART, and it says why.
    const auto vdb = health.matchBsdName("disk1");
    EXPECT_EQ(vdb->smart, nullptr);
    EXPECT_FALSE(vdb->reason.isEmpty());
}

TEST(LinuxDriveHealth, KernelSensorGivesTheTemperatureAndASleepingDriveIsLeftAlone)
{
    SysTree sys;
    sys.disk("nvme0n1")
        .attr("nvme0n1", "device/hwmon3/name", "nvme")
        .attr("nvme0n1", "device/hwmon3/temp1_input", "40850")
        .attr("nvme0n1", "device/power/runtime_status", "active");
    sys.disk("sdb")
        .attr("sdb", "device/vendor", "ATA     ")
        .attr("sdb", "device/hwmon/hwmon1/name", "drivetemp")
        .attr("sdb", "device/hwmon/hwmon1/temp1_input", "-5000");
    fake::installPlatform();
    platform::current().setDriveHealth(std::make_unique<platform::LinuxDriveHealth>(sys.root(), sys.root() + "/dev"));

    CSMARTAttribute nvme;
    nvme.GetSmartAttribute("disk0");
    EXPECT_EQ(nvme.source(), "hwmon");
    // Sensor values are thousandths of a degree and are rounded: 40850 is 40.85, so 41. Below,
    // -5000 gives -5.
    EXPECT_EQ(nvme.GetTemperature(), 41);
    EXPECT_EQ(nvme.GetPowerOnHour(), 0u);

    // An ATA drive whose device node we cannot open (no rights here) falls back to drivetemp.
    CSMARTAttribute sata;
    // nvme0n1 sorts before sdb, so disk1 is the ATA drive.
    sata.GetSmartAttribute("disk1");
    EXPECT_EQ(sata.source(), "hwmon");
    EXPECT_EQ(sata.GetTemperature(), -5);

    // Suspended: the sensor is not read, the refresh reports the failure.
    sys.attr("nvme0n1", "device/power/runtime_status", "suspended");
    // The LinuxDriveHealth is a temporary that is gone before readData() runs, so the returned
    // drive must not refer back to it.
    auto drive = platform::LinuxDriveHealth(sys.root(), sys.root() + "/dev").matchBsdName("disk0");
    quint8 block[512];
    EXPECT_EQ(drive->smart->readData(block), EAGAIN);
}

TEST(LinuxDriveHealth, AtaRegistersFromSenseData)
{
    // Descriptor format with an unrelated descriptor first, then ATA Status Return (0x09).
    const quint8 descriptor[] = {0x72, 0x01, 0x00, 0x1D, 0, 0, 0, 18,
                                 0x02, 0x02, 0xAA, 0xBB,
                                 0x09, 0x0C, 0x00, 0x00, 0x00, 0xFF, 0, 0, 0, 0x4F, 0, 0xC2, 0x40, 0x50};
    quint8 status = 0, count = 0;
    // Byte 7 announces 18 bytes after the 8-byte header. The first descriptor takes 2 + 2 bytes,
    // so the ATA one starts at offset 12; its byte 5 is the count (0xFF) and its byte 13 the
    // status (0x50).
    ASSERT_TRUE(platform::LinuxDriveHealth::ataReturnRegisters(descriptor, sizeof descriptor, &status, &count));
    EXPECT_EQ(count, 0xFF); // active or idle
    EXPECT_EQ(status, 0x50);
    // Fixed format: information bytes 3..6 are error, status, device, count.
    const quint8 fixedFormat[] = {0x70, 0x00, 0x01, 0x00, 0x51, 0x00, 0x00, 10, 0, 0, 0, 0, 0x00, 0x1D};
    ASSERT_TRUE(platform::LinuxDriveHealth::ataReturnRegisters(fixedFormat, sizeof fixedFormat, &status, &count));
    EXPECT_EQ(count, 0x00); // standby
    EXPECT_EQ(status, 0x51);
    // Truncated or foreign sense data.
    EXPECT_FALSE(platform::LinuxDriveHealth::ataReturnRegisters(descriptor, 20, &status, &count));
    // A valid header with no descriptors behind it. The check before this cuts the ATA descriptor
    // off after 8 of its 14 bytes, and the last one passes less than a full header.
    const quint8 other[] = {0x72, 0x05, 0x20, 0x00, 0, 0, 0, 0};
    EXPECT_FALSE(platform::LinuxDriveHealth::ataReturnRegisters(other, sizeof other, &status, &count));
    EXPECT_FALSE(platform::LinuxDriveHealth::ataReturnRegisters(other, 4, &status, &count));
}

TEST(LinuxDriveHealth, TemperatureBlockIsParsedLikeAnAtaBlock)
{
    fake::installPlatform();
    quint8 block[512];
    // The temperature travels as one signed byte, so 300 is capped at 127 while -10 survives. The
    // buffer starts uninitialised and is reused, so temperatureBlock() has to write everything the
    // parser looks at.
    for (const int celsius : {40, -10, 0, 127, 300}) {
        platform::LinuxDriveHealth::temperatureBlock(celsius, block);
        CSMARTAttribute reader;
        reader.PrintSMART(block);
        EXPECT_EQ(reader.GetTemperature(), qMin(celsius, 127));
    }
}

} // namespace

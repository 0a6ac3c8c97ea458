#pragma once

#include "platform/DriveHealth.h"

#include <QStringList>

namespace platform {

// Drives from <sysRoot>/block, device nodes in <devRoot>. "diskN" is the N-th internal whole disk
// (not removable, not on USB, no loop/RAM/optical/mapper devices) in name order; any other path
// names a kernel device, "/dev/sda" or one of its partitions.
//
// SMART comes from the ATA SMART commands through SG_IO (ATA PASS-THROUGH(16)), which needs the
// right to send raw commands. A drive without ATA SMART (NVMe, virtual disks) or a process without
// that right falls back to the kernel's temperature sensor of the drive (hwmon "nvme" or
// "drivetemp"), given as a SMART block holding only the temperature attribute. A drive that is
// asleep (runtime-suspended, or in ATA standby) is left asleep: the read fails with EAGAIN.
class LinuxDriveHealth : public DriveHealth {
public:
    explicit LinuxDriveHealth(QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"));
    std::unique_ptr<SmartDrive> matchBsdName(const QString& bsdName) override;
    std::unique_ptr<SmartDrive> entryFromPath(const QString& path) override;

    // Internal whole disks in the order "diskN" counts them.
    QStringList internalDisks() const;

    // A SMART data block holding one attribute, 194, with the temperature in raw[0].
    static void temperatureBlock(int celsius, quint8 (&block)[SmartInterface::kBlockSize]);

    // The ATA status and sector count returned in the sense data of a pass-through command sent
    // with CK_COND, in descriptor or fixed format; false when the sense data holds none.
    static bool ataReturnRegisters(const quint8* sense, int len, quint8* status, quint8* count);

private:
    std::unique_ptr<SmartDrive> open(const QString& device) const;
    QString m_sysRoot, m_devRoot;
};

} // namespace platform

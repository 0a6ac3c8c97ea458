#pragma once
// One block device as lsblk reports it, with its place in the device tree.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct BlockDevice {
    QString kname;     // kernel name: the identifier ("sdb1", "nvme0n1p2", "dm-0", "loop3")
    QString name;      // lsblk's name ("sdb1", or a mapper name such as "vg0-root")
    QString path;      // device node ("/dev/sdb1", "/dev/mapper/vg0-root")
    QString type;      // "disk", "part", "loop", "crypt", "lvm", "raid1", "rom", ...
    QString fsType;    // "vfat", "ext4", "crypto_LUKS", "LVM2_member", ... (empty: none found)
    QString fsVersion; // "FAT32", "1.0", ...
    QString label;     // file-system label
    QString uuid;      // file-system UUID
    QString partUuid;  // partition UUID (GPT or MBR style)
    QString partType;  // partition type GUID or MBR code ("0x83")
    QString partTypeName;
    QString ptType; // partition-table type of a whole device: "gpt", "dos"
    QString model;
    QString tran;       // transport: "nvme", "sata", "usb", ...
    QString subsystems; // "block:scsi:usb:pci", "block:virtio:pci", ...
    QString majMin;
    QStringList mountPoints; // every place it is mounted, in lsblk's order (swap excluded)
    quint64 size = 0;
    std::optional<quint64> fsAvail;
    int logicalSectorSize = 0;
    bool removable = false;
    bool hotplug = false;
    bool readOnly = false;
    bool rotational = false;

    int parent = -1;     // index of the device it sits on (the first one for a device on several)
    QList<int> children; // indices of the devices on it, in lsblk's order

    bool isPartition() const { return type == QLatin1String("part"); }
    bool isMounted() const { return !mountPoints.isEmpty(); }
};

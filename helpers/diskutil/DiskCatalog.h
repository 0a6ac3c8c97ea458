#pragma once
// The machine's block devices read from `lsblk --json --bytes --output-all`, and the property
// lists the disk inventory reads ("list -plist", "info -plist DEVICE") made from them. Pure: the
// only outside value, the free space of a mounted file system, is asked through a function.

#include "BlockDevice.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <optional>

class DiskCatalog {
public:
    // Free bytes of the file system mounted at a folder; nothing when unknown.
    using FreeSpace = std::function<std::optional<quint64>(const QString& mountPoint)>;

    // Nothing when the text is not lsblk's JSON (error says why).
    static std::optional<DiskCatalog> fromLsblkJson(const QByteArray& json, QString* error);

    // lsblk takes file-system facts from udev's database; without one (containers, early boot) they
    // are missing. These fill them in for devices that have none.
    // From `blkid -p -o export DEVICE...`: blocks of KEY=value lines, one per device.
    void addProbedFileSystems(const QByteArray& blkidExport);
    // From the mount table: the type of what is mounted at each mount point.
    void addMountedTypes(const QHash<QString, QString>& typeByMountPoint);
    // Device nodes worth probing: no file system known and nothing on them.
    QStringList unprobedPaths() const;

    const QList<BlockDevice>& devices() const { return m_devices; }
    const BlockDevice& device(int index) const { return m_devices.at(index); }

    // The "list -plist" dictionary: AllDisksAndPartitions (one entry per whole device, each
    // mapped or logical device an entry of its own after the device it sits on), AllDisks,
    // WholeDisks, VolumesFromDisks.
    QVariantMap listPlist() const;
    // The "info -plist" dictionary of one device.
    QVariantMap infoPlist(int index, const FreeSpace& freeSpace) const;

    // The device a command-line argument names: "/dev/sdb1" (or any link to it), "sdb1", a mount
    // point, "/Volumes/NAME" (a volume by its name), a partition or file-system UUID. -1 with a
    // message when none or several match.
    int resolve(const QString& argument, QString* error) const;
    // Same, with the device node's canonical form supplied (tests; the real one follows links).
    int resolve(const QString& argument, const std::function<QString(const QString&)>& canonical,
                QString* error) const;

    // The whole device at the bottom of the tree under index ("sdb" for "sdb1" and for a mapper on it).
    int physicalDevice(int index) const;
    // index and everything on it, depth first.
    QList<int> subtree(int index) const;
    // The device whose mount point holds path (the longest one), or -1.
    int deviceHolding(const QString& path) const;

    // Property-list values, shared with the operations.
    static QString filesystemName(const BlockDevice& device); // empty: nothing mountable
    QString volumeName(int index) const;
    QString mountPoint(int index) const; // the one shown: "/" when among them, else the shortest
    QString busProtocol(int index) const;
    bool isEjectable(int index) const;
    static QString partitionContent(const BlockDevice& device);

private:
    QList<BlockDevice> m_devices;
    QList<int> m_roots; // top-level devices in lsblk's order
};

#pragma once
// The volume inventory: every disk and partition "diskutil list -plist" names, the details of
// each candidate from "diskutil info -plist /dev/<id>", the system's hidden support volumes thrown
// away, one volume dictionary per volume left. Blocking (one diskutil run per candidate): call it
// off the UI thread. A run within one second of the previous start, anywhere in the process,
// returns nothing.

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class CVolumeMgr {
public:
    // What diskutil printed for its arguments ({"list", "-plist"}, {"info", "-plist", "/dev/ID"});
    // empty when it could not run.
    using Diskutil = std::function<QByteArray(const QStringList& arguments)>;

    // Asks the diskutil found on the command path.
    CVolumeMgr();
    explicit CVolumeMgr(Diskutil diskutil) : m_diskutil(std::move(diskutil)) {}

    // The volume dictionaries in inventory order; nothing when a run started less than a second
    // ago or when diskutil gave no list.
    std::optional<QList<QVariantMap>> enumDiskVolumesInfo();

    // The info property list of a device identifier; nothing when it cannot be read.
    std::optional<QVariantMap> diskInfo(const QString& identifier) const;

    // The volume dictionary of an info property list (keys: FreeSpace, TotalSize, volumeName,
    // volumePath, volumeTotalSize, volumeFreeSize and the copied ones).
    static QVariantMap MakeVolumeInfo(const QVariantMap& info);

    // Whether a run started less than a second ago.
    static bool isBusy();

private:
    std::optional<QVariantMap> dictionary(const QStringList& arguments) const;
    void partitionLoop(const QVariantList& candidates, QList<QVariantMap>& result) const;

    Diskutil m_diskutil;
};

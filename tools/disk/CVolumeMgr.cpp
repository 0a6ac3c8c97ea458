/*
 * Turns diskutil's property lists into one dictionary per volume worth showing.
 * enumDiskVolumesInfo() fetches the list once and walks its disks, sending partitions or APFS
 * volumes to partitionLoop(), which filters them on the list entry first and on the info output
 * after that. MakeVolumeInfo() shapes what survives. All diskutil access goes through m_diskutil,
 * so a caller can supply its own source of output, while the busy flag is shared by all instances
 * in the process.
 */
#include "tools/disk/CVolumeMgr.h"

#include "base/Log.h"
#include "base/PlistFile.h"
#include "common/CommUti.h"
#include "exec/ExecCommand.h"
#include "tools/disk/DiskTimer.h"

#include <QFile>

#include <atomic>

namespace {

// Process-wide and atomic, because runs may start on different threads and from different
// CVolumeMgr objects.
std::atomic<bool> g_busy{false};

// A missing key is unequal to every text; these read what is there.
bool has(const QVariantMap& m, const char* key)
{
    return m.contains(QLatin1String(key));
}
QString text(const QVariantMap& m, const char* key)
{
    return m.value(QLatin1String(key)).toString();
}
// True only when the key is present and its text equals one of the values, compared with case. A
// missing key never matches, so a filter built on it lets the entry through.
bool textIs(const QVariantMap& m, const char* key, std::initializer_list<const char*> values)
{
    if (!has(m, key))
        return false;
    const QString t = text(m, key);
    for (const char* v : values) {
        if (t == QLatin1String(v))
            return true;
    }
    return false;
}
bool flag(const QVariantMap& m, const char* key)
{
    return m.value(QLatin1String(key)).toBool();
}
// Gives 0 for a missing key as well as for a real zero; callers that treat 0 specially cover both.
quint64 number(const QVariantMap& m, const char* key)
{
    return m.value(QLatin1String(key)).toULongLong();
}

// Takes the path of a file holding the command's output, as returned by ExecCommand. An empty path
// or a file that cannot be opened gives empty bytes.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return !path.isEmpty() && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

CVolumeMgr::CVolumeMgr()
    : m_diskutil([](const QStringList& arguments) {
          // The list is a fixed command line; info carries an identifier from the list, so it never
          // reaches a shell, and one too long for the command buffer is refused.
          if (arguments == QStringList{QStringLiteral("list"), QStringLiteral("-plist")})
              return readAll(ExecCommand("diskutil list -plist"));
          return readAll(ExecCommand(QStringList{QStringLiteral("diskutil")} + arguments, 128));
      })
{
}

std::optional<QVariantMap> CVolumeMgr::dictionary(const QStringList& arguments) const
{
    const std::optional<QVariant> root = PlistFile::parse(m_diskutil(arguments));
    // The type is checked because toMap() on another kind of root would give an empty map, which
    // callers could not tell from an empty dictionary.
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return root->toMap();
}

bool CVolumeMgr::isBusy()
{
    return g_busy.load();
}

std::optional<QVariantMap> CVolumeMgr::diskInfo(const QString& identifier) const
{
    return dictionary({QStringLiteral("info"), QStringLiteral("-plist"), QStringLiteral("/dev/") + identifier});
}

QVariantMap CVolumeMgr::MakeVolumeInfo(const QVariantMap& info)
{
    quint64 freeSpace = number(info, "FreeSpace");
    // A missing or zero FreeSpace falls back to the free space of the whole APFS container, so
    // volumes sharing a container can report the same figure.
    if (freeSpace == 0)
        freeSpace = number(info, "APFSContainerFree");
    const quint64 totalSize = number(info, "TotalSize");
    QString name = text(info, "VolumeName");
    if (name.isEmpty())
        name = QStringLiteral("Untitled");

    QVariantMap v;
    v.insert(QStringLiteral("FreeSpace"), QString::number(freeSpace));
    v.insert(QStringLiteral("TotalSize"), QString::number(totalSize));
    v.insert(QStringLiteral("volumeName"), name);
    // Despite its key, volumePath holds the device identifier, such as "disk1s1"; the mount point
    // is copied separately under MountPoint.
    v.insert(QStringLiteral("volumePath"), text(info, "DeviceIdentifier"));
    v.insert(QStringLiteral("volumeTotalSize"), convertSize2String(totalSize));
    v.insert(QStringLiteral("volumeFreeSize"), convertSize2String(freeSpace));
    for (const char* key : {"Writable", "BusProtocol", "Ejectable", "FilesystemName", "MountPoint",
                            "ParentWholeDisk", "DiskUUID"}) {
        // Keys absent from the info stay absent here, so a reader can tell "not reported" from
        // false or empty.
        if (has(info, key))
            v.insert(QLatin1String(key), info.value(QLatin1String(key)));
    }
    blog("strEjectable : %@", info.value(QStringLiteral("Ejectable")).toString());
    return v;
}

std::optional<QList<QVariantMap>> CVolumeMgr::enumDiskVolumesInfo()
{
    // Held for one second from the start of a run, not until its end.
    if (g_busy.exchange(true))
        return std::nullopt;
    DiskTimer::after(1000, [] { g_busy = false; });

    const std::optional<QVariantMap> list = dictionary({QStringLiteral("list"), QStringLiteral("-plist")});
    if (!list) {
        blog("diskutil list error");
        return std::nullopt;
    }
    QList<QVariantMap> result;
    for (const QVariant& entry : list->value(QStringLiteral("AllDisksAndPartitions")).toList()) {
        const QVariantMap disk = entry.toMap();
        const QVariantList partitions = disk.value(QStringLiteral("Partitions")).toList();
        // A disk with partitions is represented by them alone; its own entry is not queried.
        if (!partitions.isEmpty()) {
            partitionLoop(partitions, result);
            continue;
        }
        const QVariantList apfsVolumes = disk.value(QStringLiteral("APFSVolumes")).toList();
        // Without partitions or APFS volumes, a disk that states a Content type is skipped; one
        // with empty Content may carry a file system directly and is queried below.
        if (apfsVolumes.isEmpty() && !text(disk, "Content").isEmpty())
            continue;
        // A whole disk without partitions is a volume when it carries a file system.
        if (const std::optional<QVariantMap> info = diskInfo(text(disk, "DeviceIdentifier"));
            info && has(*info, "FilesystemName"))
            result.append(MakeVolumeInfo(*info));
        if (!apfsVolumes.isEmpty())
            partitionLoop(apfsVolumes, result);
    }
    return result;
}

void CVolumeMgr::partitionLoop(const QVariantList& candidates, QList<QVariantMap>& result) const
{
    // The container's own Recovery and Preboot volumes, from the first support volume met.
    bool remembered = false;
    QString recoveryId, booterId;
    for (const QVariant& entry : candidates) {
        const QVariantMap p = entry.toMap();
        // These checks need only the list entry, so they come before diskInfo() and save a
        // diskutil run for each entry they drop.
        if (textIs(p, "Content", {"Apple_Boot", "EFI", "Apple_CoreStorage", "Apple_APFS"}) ||
            textIs(p, "FilesystemName", {"Case-sensitive APFS"}) ||
            textIs(p, "MountPoint", {"/System/Volumes/Update/mnt1", "/System/Volumes/Data"}))
            continue;
        const std::optional<QVariantMap> found = diskInfo(text(p, "DeviceIdentifier"));
        if (!found)
            continue;
        const QVariantMap& i = *found;
        const bool ejectable = flag(i, "Ejectable");
        // A missing MountPoint reads as empty text and so counts as unmounted too.
        const bool unmounted = text(i, "MountPoint").isEmpty();
        // Ejectable volumes escape several of these rules, so an unmounted or unnamed removable
        // volume stays in the result. The name rule needs VolumeName present but empty; a volume
        // lacking the key passes it and is later called "Untitled".
        if (textIs(i, "BusProtocol", {"Disk Image"}) ||
            textIs(i, "Content", {"Apple_Boot", "EFI", "Apple_CoreStorage"}) || (unmounted && !ejectable) ||
            (has(i, "VolumeName") && text(i, "VolumeName").isEmpty() && number(i, "TotalSize") != 0 &&
             !ejectable) ||
            textIs(i, "MountPoint",
                   {"/System/Volumes/Update/mnt1", "/System/Volumes/Data", "/System/Volumes/VM"}) ||
            (textIs(i, "MountPoint",
                    {"/System/Volumes/Update", "/System/Volumes/iSCPreboot", "/System/Volumes/xarts",
                     "/System/Volumes/Hardware"}) &&
             !ejectable))
            continue;
        const quint64 totalSize = number(i, "TotalSize");
        blog("+++++++: %llu", totalSize);
        // Drops volumes of 1 to 29999999 bytes. A size of 0 passes, since it may mean that
        // TotalSize was not reported.
        if (totalSize >= 1 && totalSize <= 29999999)
            continue;
        QVariantMap r = MakeVolumeInfo(i);
        const QString name = r.value(QStringLiteral("volumeName")).toString();
        if (!ejectable && (name == QLatin1String("iSCPreboot") || name == QLatin1String("xART") ||
                           name == QLatin1String("Hardware")))
            continue;
        if (name == QLatin1String("Preboot") || name == QLatin1String("Recovery") ||
            name == QLatin1String("VM")) {
            if (unmounted)
                continue;
            // The ids are taken once per call, from the first mounted support volume to get this
            // far, and then serve for all the later candidates of the same disk.
            if (!remembered) {
                remembered = true;
                recoveryId = text(i, "RecoveryDeviceIdentifier");
                booterId = text(i, "BooterDeviceIdentifier");
            }
            const bool hasId = has(p, "DeviceIdentifier");
            const QString id = text(p, "DeviceIdentifier");
            // Only the support volumes named by those ids are dropped; a mounted Recovery with
            // another id is kept. hasId matters because an entry without an identifier would
            // otherwise equal a recoveryId or booterId left empty.
            if (hasId && ((name == QLatin1String("Recovery") && id == recoveryId) ||
                          (name == QLatin1String("Preboot") && id == booterId)))
                continue;
        }
        result.append(std::move(r));
    }
}

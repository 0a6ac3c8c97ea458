/*
 * Turns lsblk's JSON into a flat list of block devices linked by index, and describes them in
 * property lists with the keys macOS's diskutil uses. Building comes first; the two passes that
 * add file-system types lsblk left empty belong before any lookup or list, because names, contents
 * and the choice of volumes depend on the type. A user's argument is then resolved to an index,
 * which the per-device methods take unchecked. Parents and children are positions in m_devices, so
 * the code here only appends to that list and never reorders it.
 */
#include "DiskCatalog.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

namespace {

// A missing key, null or a number gives an empty string, which the rest of the code reads as "not
// reported".
QString text(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? v.toString() : QString();
}

// Older lsblk writes numbers and flags as strings ("1", "0"); newer ones as JSON values.
bool flag(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toInteger() != 0;
    // A missing key or null arrives here as an empty string and counts as false.
    const QString s = v.toString();
    return s == QLatin1String("1") || s == QLatin1String("true");
}

// Gives no value for a missing key, null, a negative number or text that does not parse, so a
// caller can tell "unknown" from a real 0.
std::optional<quint64> number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isDouble())
        return v.toInteger() < 0 ? std::nullopt : std::optional<quint64>(quint64(v.toInteger()));
    bool ok = false;
    const quint64 n = v.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(n) : std::nullopt;
}

QStringList mountPointsOf(const QJsonObject& o)
{
    QStringList found;
    // Null entries, which lsblk writes for a device that is not mounted, turn into empty strings
    // and are dropped. Repeated paths are dropped too, so a count above one means that many
    // different places.
    const auto add = [&found](const QJsonValue& v) {
        const QString p = v.toString();
        if (!p.isEmpty() && p != QLatin1String("[SWAP]") && !found.contains(p))
            found.append(p);
    };
    const QJsonValue many = o.value(QLatin1String("mountpoints")); // util-linux 2.37 and later
    if (many.isArray()) {
        for (const QJsonValue& v : many.toArray())
            add(v);
    } else {
        // Older lsblk reports a single mount point under this key; a missing one adds nothing.
        add(o.value(QLatin1String("mountpoint")));
    }
    return found;
}

// Devices the kernel or a tool stacks further devices on; nothing to mount on them as they are.
bool isContainerType(const QString& fsType)
{
    // The suffix covers types such as LVM2_member and linux_raid_member. A type that matches here
    // gets no name from filesystemName, which keeps the device out of the volume list and out of
    // lookups by volume name.
    return fsType.endsWith(QLatin1String("_member")) || fsType.startsWith(QLatin1String("crypto_")) ||
           fsType == QLatin1String("swap") || fsType == QLatin1String("BitLocker") ||
           fsType == QLatin1String("bcache");
}

// An empty UUID matches nothing, not even another empty one. Case is ignored because the property
// lists print UUIDs in upper case, and a value copied from there must find its device again.
bool sameUuid(const QString& a, const QString& b)
{
    return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
}

QString withoutTrailingSlashes(QString path)
{
    // The length check keeps the root: "/mnt/usb//" becomes "/mnt/usb", while "//" stops at "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// On failure the reason goes to *error, which must not be null, and nothing is returned. An empty
// device array is no failure and gives an empty catalog.
std::optional<DiskCatalog> DiskCatalog::fromLsblkJson(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    const QJsonValue roots = doc.object().value(QLatin1String("blockdevices"));
    // Valid JSON without a "blockdevices" array is refused as well.
    if (parseError.error != QJsonParseError::NoError || !roots.isArray()) {
        *error = QStringLiteral("lsblk gave no device list (%1)").arg(parseError.errorString());
        return std::nullopt;
    }

    DiskCatalog catalog;
    QHash<QString, int> byKernelName;
    // A device on several others (a RAID set, a volume group over two disks) is listed under each;
    // it is kept once and becomes a child of each.
    const std::function<int(const QJsonObject&, int)> add = [&](const QJsonObject& o, int parent) -> int {
        const QString kname = text(o, "kname").isEmpty() ? text(o, "name") : text(o, "kname");
        // With md0 on sda1 and sdb1, the second meeting only adds md0 to the children of sdb1. Its
        // parent stays sda1, and its own children are not read again.
        if (const auto seen = byKernelName.constFind(kname); seen != byKernelName.cend()) {
            if (parent >= 0 && !catalog.m_devices[parent].children.contains(*seen))
                catalog.m_devices[parent].children.append(*seen);
            return *seen;
        }
        BlockDevice d;
        d.kname = kname;
        d.name = text(o, "name");
        d.path = text(o, "path").isEmpty() ? QStringLiteral("/dev/") + kname : text(o, "path");
        d.type = text(o, "type");
        d.fsType = text(o, "fstype");
        d.fsVersion = text(o, "fsver");
        d.label = text(o, "label");
        d.uuid = text(o, "uuid");
        d.partUuid = text(o, "partuuid");
        d.partType = text(o, "parttype");
        d.partTypeName = text(o, "parttypename");
        d.ptType = text(o, "pttype");
        d.model = text(o, "model").trimmed();
        d.tran = text(o, "tran");
        d.subsystems = text(o, "subsystems");
        d.majMin = text(o, "maj:min");
        d.mountPoints = mountPointsOf(o);
        // An unknown size becomes 0, which also keeps the device off the list of paths to probe.
        d.size = number(o, "size").value_or(0);
        d.fsAvail = number(o, "fsavail");
        d.logicalSectorSize = int(number(o, "log-sec").value_or(0));
        d.removable = flag(o, "rm");
        d.hotplug = flag(o, "hotplug");
        d.readOnly = flag(o, "ro");
        d.rotational = flag(o, "rota");
        d.parent = parent;
        // The index is taken and registered before the children are read, since they need it as
        // their parent. Devices are addressed by index throughout because appending children can
        // move the list's storage and would leave a reference dangling.
        const int index = int(catalog.m_devices.size());
        catalog.m_devices.append(d);
        byKernelName.insert(kname, index);
        if (parent >= 0)
            catalog.m_devices[parent].children.append(index);
        else
            catalog.m_roots.append(index);
        for (const QJsonValue& child : o.value(QLatin1String("children")).toArray())
            add(child.toObject(), index);
        return index;
    };
    for (const QJsonValue& root : roots.toArray())
        add(root.toObject(), -1);
    return catalog;
}

// Takes the text of blkid's export format: KEY=value lines, one block per device. Only devices
// still without a type are filled in, so what lsblk reported wins.
void DiskCatalog::addProbedFileSystems(const QByteArray& blkidExport)
{
    const auto apply = [this](const QHash<QString, QString>& keys) {
        const QString node = keys.value(QStringLiteral("DEVNAME"));
        for (BlockDevice& d : m_devices) {
            // The node may be given by its mapper path or its kernel name, so
            // "/dev/mapper/vg0-root" and "/dev/dm-0" both find the same device.
            if (d.fsType.isEmpty() && (d.path == node || QStringLiteral("/dev/") + d.kname == node)) {
                d.fsType = keys.value(QStringLiteral("TYPE"));
                d.fsVersion = keys.value(QStringLiteral("VERSION"));
                d.label = keys.value(QStringLiteral("LABEL"));
                d.uuid = keys.value(QStringLiteral("UUID"));
            }
        }
    };
    QHash<QString, QString> keys;
    for (const QByteArray& line : blkidExport.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // A block ends at a blank line, or at the next DEVNAME when keys have already been
        // gathered, so two devices never mix even without a blank line between them.
        if (line.trimmed().isEmpty() || (eq > 0 && line.startsWith("DEVNAME=") && !keys.isEmpty())) {
            apply(keys);
            keys.clear();
        }
        // The split is at the first equals sign, so a value may contain more of them: "LABEL=a=b"
        // gives the label "a=b".
        if (eq > 0)
            keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // Applies the last block when no blank line follows it. If no keys are left, the empty node
    // name matches no device, because each path holds at least "/dev/".
    apply(keys);
}

// The first mount point with a known type decides. One that is not in the table yields an empty
// type, so the device's next mount point is tried.
void DiskCatalog::addMountedTypes(const QHash<QString, QString>& typeByMountPoint)
{
    for (BlockDevice& d : m_devices)
        for (const QString& mp : d.mountPoints)
            if (d.fsType.isEmpty())
                d.fsType = typeByMountPoint.value(mp);
}

// Picks devices where a probe could still find a file system: no type yet, nothing stacked on
// them, no partition table and a size above 0. A partitioned disk drops out, and so does a card
// reader without a card, which has nothing to read.
QStringList DiskCatalog::unprobedPaths() const
{
    QStringList paths;
    for (const BlockDevice& d : m_devices)
        if (d.fsType.isEmpty() && d.children.isEmpty() && d.ptType.isEmpty() && d.size > 0)
            paths.append(d.path);
    return paths;
}

// An empty result means there is no volume to mount here. The property lists and the lookup by
// volume name both rely on that.
QString DiskCatalog::filesystemName(const BlockDevice& d)
{
    const QString& t = d.fsType;
    if (t.isEmpty() || isContainerType(t))
        return {};
    // The version, when known, becomes part of the name: "FAT32" gives "MS-DOS FAT32", and no
    // version gives "MS-DOS FAT".
    if (t == QLatin1String("vfat")) {
        if (d.fsVersion.startsWith(QLatin1String("FAT")))
            return QStringLiteral("MS-DOS ") + d.fsVersion;
        return QStringLiteral("MS-DOS FAT");
    }
    static const QHash<QString, QString> names{
        {QStringLiteral("exfat"), QStringLiteral("ExFAT")},
        {QStringLiteral("ntfs"), QStringLiteral("NTFS")},
        {QStringLiteral("ntfs3"), QStringLiteral("NTFS")},
        {QStringLiteral("btrfs"), QStringLiteral("Btrfs")},
        {QStringLiteral("xfs"), QStringLiteral("XFS")},
        {QStringLiteral("f2fs"), QStringLiteral("F2FS")},
        {QStringLiteral("hfsplus"), QStringLiteral("Mac OS Extended")},
        {QStringLiteral("hfs"), QStringLiteral("Mac OS Standard")},
        {QStringLiteral("apfs"), QStringLiteral("APFS")},
        {QStringLiteral("iso9660"), QStringLiteral("ISO 9660")},
        {QStringLiteral("udf"), QStringLiteral("UDF")},
    };
    return names.value(t, t); // ext2/3/4, jfs and the rest keep their Linux names
}

// A whole device is described by its partition table, a partition by its type code.
QString DiskCatalog::partitionContent(const BlockDevice& d)
{
    if (!d.isPartition()) {
        if (d.ptType == QLatin1String("gpt"))
            return QStringLiteral("GUID_partition_scheme");
        if (d.ptType == QLatin1String("dos"))
            return QStringLiteral("FDisk_partition_scheme");
        // Read-only images attached whole (snaps, live media) are the system's, never a volume of
        // the user's: a content keeps the inventory from listing them. A writable image the user
        // attached stays listable, like any whole-disk file system.
        if (d.ptType.isEmpty() && d.type == QLatin1String("loop") && d.readOnly)
            return QStringLiteral("Disk_Image");
        // Empty for a disk without a partition table; a table of another kind keeps lsblk's name
        // for it.
        return d.ptType;
    }
    // The names the inventory's rules know ("EFI", "Apple_Boot", ...) plus plain names for the rest.
    static const QHash<QString, QString> names{
        {QStringLiteral("c12a7328-f81f-11d2-ba4b-00a0c93ec93b"), QStringLiteral("EFI")},
        {QStringLiteral("0xef"), QStringLiteral("EFI")},
        {QStringLiteral("21686148-6449-6e6f-744e-656564454649"), QStringLiteral("BIOS_Boot")},
        {QStringLiteral("0fc63daf-8483-4772-8e79-3d69d8477de4"), QStringLiteral("Linux_Filesystem")},
        {QStringLiteral("4f68bce3-e8cd-4db1-96e7-fbcaf984b709"), QStringLiteral("Linux_Root")},
        {QStringLiteral("b921b045-1df0-41c3-af44-4c6f280d3fae"), QStringLiteral("Linux_Root")},
        {QStringLiteral("933ac7e1-2eb4-4f13-b844-0e14e2aef915"), QStringLiteral("Linux_Home")},
        {QStringLiteral("bc13c2ff-59e6-4262-a352-b275fd6f7172"), QStringLiteral("Linux_Boot")},
        {QStringLiteral("0657fd6d-a4ab-43c4-84e5-0933c84b4f4f"), QStringLiteral("Linux_Swap")},
        {QStringLiteral("e6d6d379-f507-44c2-a23c-238f2a3df928"), QStringLiteral("Linux_LVM")},
        {QStringLiteral("ca7d7ccb-63ed-4c53-861c-1742536059cc"), QStringLiteral("Linux_LUKS")},
        {QStringLiteral("a19d880f-05fc-4d3b-a006-743f0f84911e"), QStringLiteral("Linux_RAID")},
        {QStringLiteral("ebd0a0a2-b9e5-4433-87c0-68b6b72699c7"), QStringLiteral("Microsoft Basic Data")},
        {QStringLiteral("e3c9e316-0b5c-4db8-817d-f92df00215ae"), QStringLiteral("Microsoft Reserved")},
        {QStringLiteral("de94bba4-06d1-4d40-a16a-bfd50179d6ac"), QStringLiteral("Windows Recovery")},
        {QStringLiteral("48465300-0000-11aa-aa11-00306543ecac"), QStringLiteral("Apple_HFS")},
        {QStringLiteral("7c3457ef-0000-11aa-aa11-00306543ecac"), QStringLiteral("Apple_APFS")},
        {QStringLiteral("426f6f74-0000-11aa-aa11-00306543ecac"), QStringLiteral("Apple_Boot")},
        {QStringLiteral("0x83"), QStringLiteral("Linux")},
        {QStringLiteral("0x82"), QStringLiteral("Linux_Swap")},
        {QStringLiteral("0x8e"), QStringLiteral("Linux_LVM")},
        {QStringLiteral("0xfd"), QStringLiteral("Linux_RAID")},
        {QStringLiteral("0x1"), QStringLiteral("DOS_FAT_12")},
        {QStringLiteral("0x4"), QStringLiteral("DOS_FAT_16")},
        {QStringLiteral("0x6"), QStringLiteral("DOS_FAT_16")},
        {QStringLiteral("0xe"), QStringLiteral("DOS_FAT_16")},
        {QStringLiteral("0xb"), QStringLiteral("DOS_FAT_32")},
        {QStringLiteral("0xc"), QStringLiteral("DOS_FAT_32")},
        {QStringLiteral("0x7"), QStringLiteral("Windows_NTFS")},
        {QStringLiteral("0x5"), QStringLiteral("DOS_Extended")},
        {QStringLiteral("0xf"), QStringLiteral("DOS_Extended")},
    };
    // The table's keys are in lower case, so a GUID in upper case matches too. A type not in the
    // table falls back to lsblk's name for it, then to the code as reported.
    const QString type = d.partType.toLower();
    if (const auto known = names.constFind(type); known != names.cend())
        return *known;
    return d.partTypeName.isEmpty() ? d.partType : d.partTypeName;
}

// Climbs to the device at the bottom, so a dm-0 on sda2 leads to sda. The climb ends because a
// parent is always added before its child and has the lower index. For a device on several disks
// it follows the first one only.
int DiskCatalog::physicalDevice(int index) const
{
    while (m_devices.at(index).parent >= 0)
        index = m_devices.at(index).parent;
    return index;
}

// Lists the device first, then what is stacked on it, depth first. A device reached twice is kept
// at its first place: with md0 on both sda1 and sda2, sda gives sda, sda1, md0, sda2.
QList<int> DiskCatalog::subtree(int index) const
{
    QList<int> order;
    QSet<int> seen;
    const std::function<void(int)> visit = [&](int i) {
        if (seen.contains(i))
            return;
        seen.insert(i);
        order.append(i);
        for (int child : m_devices.at(i).children)
            visit(child);
    };
    visit(index);
    return order;
}

// The longest mount point containing the path wins. With "/" on sda2 and "/home" on sda3,
// "/home/x" gives sda3, while "/homework" gives sda2 because a slash must follow the mount point.
// Paths are compared as text, without resolving links; the result is -1 when nothing holds the
// path.
int DiskCatalog::deviceHolding(const QString& path) const
{
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < m_devices.size(); ++i) {
        for (const QString& mp : m_devices.at(i).mountPoints) {
            const bool holds =
                mp == QLatin1String("/") || path == mp || path.startsWith(mp + QLatin1Char('/'));
            // Strictly longer, so of two devices mounted at the same place the first in the list
            // is kept.
            if (holds && mp.size() > bestLength) {
                best = i;
                bestLength = mp.size();
            }
        }
    }
    return best;
}

// Chooses one place for a device mounted at several; "/" goes before all others, and an unmounted
// device gives an empty string.
QString DiskCatalog::mountPoint(int index) const
{
    const QStringList& all = m_devices.at(index).mountPoints;
    if (all.isEmpty() || all.contains(QStringLiteral("/")))
        return all.isEmpty() ? QString() : QStringLiteral("/");
    // A file system mounted at several places (btrfs subvolumes, bind mounts): the shortest path.
    return *std::min_element(all.begin(), all.end(), [](const QString& a, const QString& b) {
        // Equal lengths are settled by text order, so the answer does not depend on the order
        // lsblk lists them in.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
}

QString DiskCatalog::volumeName(int index) const
{
    const BlockDevice& d = m_devices.at(index);
    if (!d.label.isEmpty())
        return d.label;
    // Linux file systems often carry no label; a mounted one is named after where it is mounted,
    // so the system volume is never taken for a nameless support volume.
    const QString mp = mountPoint(index);
    // The root has no last path component and would end up with an empty name, so it is returned
    // as it is.
    if (mp.isEmpty() || mp == QLatin1String("/"))
        return mp;
    // A volume without a label mounted at "/mnt/backup" is called "backup".
    return mp.section(QLatin1Char('/'), -1);
}

// The transport is read from the physical disk, so partitions and mapped devices share the answer
// of the disk beneath them.
QString DiskCatalog::busProtocol(int index) const
{
    const BlockDevice& whole = m_devices.at(physicalDevice(index));
    if (whole.type == QLatin1String("loop") || m_devices.at(index).type == QLatin1String("loop"))
        return QStringLiteral("Disk Image");
    static const QHash<QString, QString> names{
        {QStringLiteral("nvme"), QStringLiteral("PCI-Express")},
        {QStringLiteral("sata"), QStringLiteral("SATA")},
        {QStringLiteral("ata"), QStringLiteral("ATA")},
        {QStringLiteral("usb"), QStringLiteral("USB")},
        {QStringLiteral("sas"), QStringLiteral("SAS")},
        {QStringLiteral("spi"), QStringLiteral("SCSI")},
        {QStringLiteral("fc"), QStringLiteral("Fibre Channel")},
        {QStringLiteral("iscsi"), QStringLiteral("iSCSI")},
        {QStringLiteral("mmc"), QStringLiteral("Secure Digital")},
        {QStringLiteral("ieee1394"), QStringLiteral("FireWire")},
    };
    // A transport not in the table goes out in upper case. The subsystems are looked at only when
    // there is no transport: "block:virtio:pci" then gives "Virtual Interface".
    if (!whole.tran.isEmpty())
        return names.value(whole.tran, whole.tran.toUpper());
    // Devices without a transport: tell them by the subsystems they hang on.
    if (whole.subsystems.contains(QLatin1String("virtio")))
        return QStringLiteral("Virtual Interface");
    if (whole.subsystems.contains(QLatin1String("mmc")))
        return QStringLiteral("Secure Digital");
    if (whole.subsystems.contains(QLatin1String("nvme")))
        return QStringLiteral("PCI-Express");
    if (whole.subsystems.contains(QLatin1String("usb")))
        return QStringLiteral("USB");
    // Empty means unknown, and infoPlist then leaves the key out.
    return {};
}

// Judged by the physical disk, so an encrypted volume on a USB stick is as ejectable as the stick.
// infoPlist reports the opposite of this as "Internal".
bool DiskCatalog::isEjectable(int index) const
{
    const BlockDevice& whole = m_devices.at(physicalDevice(index));
    return whole.removable || whole.hotplug || whole.type == QLatin1String("loop") ||
           whole.type == QLatin1String("rom");
}

// Each disk becomes one entry with its partitions nested inside, and a device stacked on them gets
// an entry of its own.
QVariantMap DiskCatalog::listPlist() const
{
    QVariantList entries;
    QStringList allDisks, wholeDisks, volumes;
    QSet<int> listed;

    // Writes only the keys that apply, so a reader must expect any of them to be absent.
    const auto volumeKeys = [this](int i, QVariantMap* entry) {
        const BlockDevice& d = m_devices.at(i);
        const QString fs = filesystemName(d);
        if (!fs.isEmpty())
            entry->insert(QStringLiteral("FilesystemName"), fs);
        // A label is enough for a name even without a mountable file system, as on a labelled
        // encrypted container.
        if (!fs.isEmpty() || !d.label.isEmpty())
            entry->insert(QStringLiteral("VolumeName"), volumeName(i));
        if (d.isMounted())
            entry->insert(QStringLiteral("MountPoint"), mountPoint(i));
        // The UUID of a container belongs to no volume, so a named file system is required as
        // well.
        if (!d.uuid.isEmpty() && !fs.isEmpty())
            entry->insert(QStringLiteral("VolumeUUID"), d.uuid.toUpper());
    };

    const std::function<void(int)> addDisk = [&](int i) {
        // A RAID set over two disks is reached from both; the first visit lists it and later ones
        // end here.
        if (listed.contains(i))
            return;
        listed.insert(i);
        const BlockDevice& d = m_devices.at(i);
        QVariantMap entry{
            {QStringLiteral("DeviceIdentifier"), d.kname},
            {QStringLiteral("Size"), d.size},
            {QStringLiteral("Content"), partitionContent(d)},
        };
        volumeKeys(i, &entry);
        allDisks.append(d.kname);
        wholeDisks.append(d.kname);
        QVariantList partitions;
        for (int c : d.children) {
            const BlockDevice& p = m_devices.at(c);
            // A device mapped straight onto an unpartitioned disk is no partition; the loop over
            // the subtree below gives it its own entry.
            if (!p.isPartition())
                continue;
            listed.insert(c);
            QVariantMap part{
                {QStringLiteral("DeviceIdentifier"), p.kname},
                {QStringLiteral("Size"), p.size},
                {QStringLiteral("Content"), partitionContent(p)},
            };
            if (!p.partUuid.isEmpty())
                part.insert(QStringLiteral("DiskUUID"), p.partUuid.toUpper());
            volumeKeys(c, &part);
            partitions.append(part);
            allDisks.append(p.kname);
        }
        entry.insert(QStringLiteral("Partitions"), partitions);
        entries.append(entry);
        // Mapped and logical devices (dm-crypt, LVM, RAID) are disks of their own, after the
        // device they sit on.
        for (int below : subtree(i))
            if (below != i && !m_devices.at(below).isPartition())
                addDisk(below);
    };
    for (int root : m_roots)
        addDisk(root);

    // Goes through the whole catalog for mounted volumes with a named file system. Names are not
    // made unique, so two volumes called "DATA" appear twice.
    for (int i = 0; i < m_devices.size(); ++i)
        if (m_devices.at(i).isMounted() && !filesystemName(m_devices.at(i)).isEmpty())
            volumes.append(volumeName(i));

    return {
        {QStringLiteral("AllDisksAndPartitions"), entries},
        {QStringLiteral("AllDisks"), allDisks},
        {QStringLiteral("WholeDisks"), wholeDisks},
        {QStringLiteral("VolumesFromDisks"), volumes},
    };
}

// Size, content and names describe the device itself; removability, model and solid state come
// from the physical disk under it. The index must be valid.
QVariantMap DiskCatalog::infoPlist(int index, const FreeSpace& freeSpace) const
{
    const BlockDevice& d = m_devices.at(index);
    const BlockDevice& whole = m_devices.at(physicalDevice(index));
    const QString fs = filesystemName(d);
    const bool ejectable = isEjectable(index);
    const QString bus = busProtocol(index);
    // Only a partition names its parent: sdb1 gives "sdb". A mapped device counts as a whole disk
    // and names itself, so dm-0 gives "dm-0" even when it sits on sda2.
    const QString parent = d.isPartition() && d.parent >= 0 ? m_devices.at(d.parent).kname : d.kname;

    QVariantMap info{
        {QStringLiteral("DeviceIdentifier"), d.kname},
        {QStringLiteral("DeviceNode"), QStringLiteral("/dev/") + d.kname},
        {QStringLiteral("WholeDisk"), !d.isPartition()},
        {QStringLiteral("ParentWholeDisk"), parent},
        {QStringLiteral("PartOfWhole"), parent},
        {QStringLiteral("Content"), partitionContent(d)},
        {QStringLiteral("VolumeName"), volumeName(index)},
        {QStringLiteral("TotalSize"), d.size},
        {QStringLiteral("Size"), d.size},
        {QStringLiteral("Ejectable"), ejectable},
        {QStringLiteral("Removable"), whole.removable},
        {QStringLiteral("RemovableMedia"), whole.removable},
        {QStringLiteral("Internal"), !ejectable},
        {QStringLiteral("Writable"), !d.readOnly},
        {QStringLiteral("WritableMedia"), !whole.readOnly},
        {QStringLiteral("SolidState"), !whole.rotational},
        {QStringLiteral("MediaName"), whole.model.isEmpty() ? d.name : whole.model},
    };
    // A sector size of 0 stands for unknown and is left out.
    if (d.logicalSectorSize > 0)
        info.insert(QStringLiteral("DeviceBlockSize"), d.logicalSectorSize);
    if (!bus.isEmpty())
        info.insert(QStringLiteral("BusProtocol"), bus);
    if (!fs.isEmpty()) {
        info.insert(QStringLiteral("FilesystemName"), fs);
        info.insert(QStringLiteral("FilesystemUserVisibleName"), fs);
    }
    // This is the raw type, so a container such as crypto_LUKS shows up here although it has no
    // "FilesystemName".
    if (!d.fsType.isEmpty())
        info.insert(QStringLiteral("FilesystemType"), d.fsType);
    // The disk UUID names the device for rename and eject: the partition's, which a new file
    // system keeps, else the file system's.
    if (!d.partUuid.isEmpty())
        info.insert(QStringLiteral("DiskUUID"), d.partUuid.toUpper());
    else if (!d.uuid.isEmpty())
        info.insert(QStringLiteral("DiskUUID"), d.uuid.toUpper());
    if (!d.uuid.isEmpty() && !fs.isEmpty())
        info.insert(QStringLiteral("VolumeUUID"), d.uuid.toUpper());

    // The key is written in every case; an unmounted device reports 0.
    quint64 free = 0;
    if (d.isMounted()) {
        const QString mp = mountPoint(index);
        info.insert(QStringLiteral("MountPoint"), mp);
        if (d.mountPoints.size() > 1)
            info.insert(QStringLiteral("MountPoints"), d.mountPoints);
        // The callback may be empty. Without it, or when it has no answer, lsblk's own figure is
        // used, and 0 if that is missing too.
        const std::optional<quint64> asked = freeSpace ? freeSpace(mp) : std::nullopt;
        free = asked.value_or(d.fsAvail.value_or(0));
    }
    info.insert(QStringLiteral("FreeSpace"), free);
    return info;
}

int DiskCatalog::resolve(const QString& argument, QString* error) const
{
    return resolve(
        argument,
        [](const QString& path) {
            // The canonical path is empty for a path that does not exist. The text is then kept as
            // given, so it can still match a node the catalog knows.
            const QString canonical = QFileInfo(path).canonicalFilePath();
            return canonical.isEmpty() ? path : canonical;
        },
        error);
}

// Returns an index, or -1 with the reason in *error. The form of the argument picks the kind of
// lookup. Link resolution is passed in, so the search itself does not touch the file system.
int DiskCatalog::resolve(const QString& argument, const std::function<QString(const QString&)>& canonical,
                         QString* error) const
{
    const auto unique =
        [&](const std::function<bool(const BlockDevice&, int)>& match) -> std::pair<int, int> {
        int found = -1, count = 0;
        for (int i = 0; i < m_devices.size(); ++i)
            if (match(m_devices.at(i), i)) {
                if (found < 0)
                    found = i;
                ++count;
            }
        // Gives the first match together with the number of matches, which lets the caller tell a
        // unique hit from an ambiguous one.
        return {found, count};
    };
    const auto answer = [&](std::pair<int, int> r) {
        if (r.second > 1) {
            *error = QStringLiteral("%1 names more than one device; use a device node such as /dev/sdb1")
                         .arg(argument);
            // Kept apart from -1 so that an ambiguous argument neither falls through to the next
            // kind of lookup nor has its message replaced by "Could not find disk".
            return -2;
        }
        return r.first;
    };

    int found = -1;
    if (argument.isEmpty()) {
        found = -1;
    } else if (argument.startsWith(QLatin1String("/dev/"))) {
        // Links such as those under /dev/disk/by-uuid lead to the kernel's node. The device's own
        // path is resolved as well, because a mapper path is usually a link to a node like
        // /dev/dm-0.
        const QString target = canonical(argument);
        found = answer(unique([&](const BlockDevice& d, int) {
            return d.path == argument || QStringLiteral("/dev/") + d.kname == target ||
                   canonical(d.path) == target;
        }));
    } else if (argument.startsWith(QLatin1String("/Volumes/"))) {
        // A volume by its name: "/Volumes/NAME/"; a real mount point of that path wins.
        const QString path = withoutTrailingSlashes(argument);
        found = answer(unique([&](const BlockDevice& d, int) { return d.mountPoints.contains(path); }));
        if (found == -1) {
            // Skips the 9 characters of "/Volumes/", so "/Volumes/BACKUP/" leaves "BACKUP". At
            // most one slash is cut, and never the only character: "/Volumes//" leaves "/", the
            // name of an unlabelled system volume.
            QString name = argument.mid(9);
            if (name.size() > 1 && name.endsWith(QLatin1Char('/')))
                name.chop(1);
            found = answer(unique([&](const BlockDevice& d, int i) {
                return !filesystemName(d).isEmpty() && volumeName(i) == name;
            }));
        }
    } else if (argument.startsWith(QLatin1Char('/'))) {
        const QString path = withoutTrailingSlashes(argument);
        // The path must be the mount point itself; a folder inside a volume is not found this way.
        found = answer(unique([&](const BlockDevice& d, int) { return d.mountPoints.contains(path); }));
    } else {
        // The kernel name is tried first, then the partition's UUID, then the file system's, each
        // only if the one before found nothing. This is the same preference infoPlist has when it
        // fills in "DiskUUID".
        found = answer(unique([&](const BlockDevice& d, int) { return d.kname == argument; }));
        if (found == -1)
            found = answer(unique([&](const BlockDevice& d, int) { return sameUuid(d.partUuid, argument); }));
        if (found == -1)
            found = answer(unique([&](const BlockDevice& d, int) { return sameUuid(d.uuid, argument); }));
    }
    if (found == -1)
        *error = QStringLiteral("Could not find disk: %1").arg(argument);
    // Folds the ambiguous -2 into -1, so callers have one failure value to check.
    return found < 0 ? -1 : found;
}

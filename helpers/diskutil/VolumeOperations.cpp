/*
 * Carries out disk commands such as listing, mounting, ejecting, renaming, erasing and checking by
 * running system tools or calling udisks2 over D-Bus. The run method picks the verb; verbs that
 * act on a device first call target, which takes a fresh lsblk snapshot and finds the device in
 * it. Indexes and device references belong to that snapshot, so erasing and checking take a second
 * one before they mount again. Refusals come before the first change to the device. Helpers hand
 * error text back through a pointer, while fail prints a message and yields the exit status 1. The
 * udisks2 answer is kept for the life of the object.
 */
#include "VolumeOperations.h"

#include "ToolRunner.h"
#include "base/PlistFile.h"
#include "platform/linux/LinuxFileSystems.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Free space for an ordinary user at a mount point, or nothing when statvfs fails. The info verb
// hands this function to the catalog as a callback.
std::optional<quint64> statvfsFree(const QString& mountPoint)
{
    struct statvfs s {};
    if (::statvfs(QFile::encodeName(mountPoint).constData(), &s) != 0)
        return std::nullopt;
    // f_bavail counts blocks of f_frsize bytes and leaves out those reserved for root: 1000 blocks
    // of 4096 bytes give 4096000. Both factors are widened before the multiplication so that it
    // cannot overflow where these fields are 32 bits wide.
    return quint64(s.f_bavail) * quint64(s.f_frsize);
}

// What the mount table says is mounted where.
QHash<QString, QString> mountedTypes()
{
    // Keyed by mount point, so when two mounts are stacked on one folder the later line replaces
    // the earlier. If the table cannot be opened the result is just empty, which callers cannot
    // tell from no mounts.
    QHash<QString, QString> types;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (table.open(QIODevice::ReadOnly))
        for (const platform::LinuxFileSystems::Mount& m :
             platform::LinuxFileSystems::parseMountInfo(table.readAll()))
            types.insert(m.mountPoint, m.type);
    return types;
}

// Whether a device can be read at all (a container may list devices it may not open).
bool canOpen(const QString& path)
{
    // O_NONBLOCK keeps the open from waiting on a drive that has no medium in it. The descriptor
    // serves only as a test and is closed at once.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The user the command acts for: the one who asked for administrator rights, else ourselves.
const passwd* invokingUser()
{
    // pkexec and sudo leave the caller's user id in these variables. An unset or non-numeric one
    // fails the conversion, and an id without an account is passed over too; both lead on to the
    // next variable and then to the effective user.
    for (const char* var : {"PKEXEC_UID", "SUDO_UID"}) {
        bool ok = false;
        const uint uid = qEnvironmentVariable(var).toUInt(&ok);
        if (ok)
            if (const passwd* pw = ::getpwuid(uid))
                return pw;
    }
    // May be null when the id has no account. The pointer refers to storage inside the C library
    // that a later getpwuid call can overwrite, so use it soon and do not free it.
    return ::getpwuid(::geteuid());
}

// Under sudo, HOME may be root's folder or the caller's, so both HOME and the invoking user's
// account entry are looked at. holdsSystem relies on this list to protect the right disk.
QStringList homeFolders()
{
    QStringList homes;
    for (const QString& home : {qEnvironmentVariable("HOME"),
                                invokingUser() ? QFile::decodeName(invokingUser()->pw_dir) : QString()}) {
        // The canonical path has symbolic links resolved, so a linked home is looked up where it
        // really lies. It is empty for a folder that does not exist, which is then dropped, and
        // two spellings of one folder are kept once.
        const QString real = QFileInfo(home).canonicalFilePath();
        if (!real.isEmpty() && !homes.contains(real))
            homes.append(real);
    }
    return homes;
}

// udisks2 names a block device's object after its kernel name, every other byte as "_XX".
QString udisksObjectPath(const QString& kname)
{
    // For example "dm-0" becomes "dm_2d0", because "-" is byte 0x2d. The cast through uchar keeps
    // bytes above 0x7f at two hex digits instead of sign-extending them to eight.
    QString escaped;
    for (const char c : kname.toUtf8()) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            escaped.append(QLatin1Char(c));
        else
            escaped.append(QStringLiteral("_%1").arg(uint(uchar(c)), 2, 16, QLatin1Char('0')));
    }
    return QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + escaped;
}

// One call on a block device's udisks2 object; erasing and checking may take long.
bool udisksCall(const QString& kname, const QString& interface, const QString& method,
                const QVariantList& args, QVariant* answer, QString* error)
{
    // Returns true only for a proper reply. On failure the text goes to error, which must not be
    // null; answer may be null when the caller does not need the returned value.
    QDBusInterface object(QStringLiteral("org.freedesktop.UDisks2"), udisksObjectPath(kname),
                          QStringLiteral("org.freedesktop.UDisks2.") + interface,
                          QDBusConnection::systemBus());
    if (!object.isValid()) {
        *error = QStringLiteral("udisks2 is not available: %1").arg(object.lastError().message());
        return false;
    }
    // The value is in milliseconds, 86400000 for a full day, and still fits an int. With the usual
    // D-Bus timeout of well under a minute, a long format or repair would be reported as failed
    // while it was still running.
    object.setTimeout(24 * 3600 * 1000);
    const QDBusMessage reply = object.callWithArgumentList(QDBus::Block, method, args);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        *error = reply.errorMessage();
        return false;
    }
    // A reply without arguments leaves answer as the caller set it, so an untouched QVariant reads
    // as false through toBool.
    if (answer && !reply.arguments().isEmpty())
        *answer = reply.arguments().constFirst();
    return true;
}

// A folder name for a mount: the label made safe as one path component.
QString mountFolderName(const BlockDevice& d)
{
    // A label "a/b" becomes "a_b", since the slash would otherwise create a nested folder. An
    // empty label, "." or ".." would name the base folder or its parent, so the UUID stands in,
    // and the kernel name when there is no UUID.
    QString name = d.label;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = d.uuid.isEmpty() ? d.kname : d.uuid;
    return name;
}

// How one file system is made on the two routes: maker, options and labelOption build an mkfs
// command line, while udisksType is what goes into the D-Bus call.
struct EraseFormat {
    QString maker;       // mkfs program
    QStringList options; // before the label
    QString labelOption; // "-n" or "-L"
    QString udisksType;  // for udisks2's Format
};

// The file-system names the disk manager offers: the Mac's journaled type becomes ext4 here.
std::optional<EraseFormat> eraseFormat(const QString& name)
{
    // Matching ignores case, so "MS-DOS FAT32" and "ms-dos fat32" are the same. The option -F
    // differs by tool: for mkfs.vfat it takes the FAT size, here 32, while for mkfs.ext4 it forces
    // the run without asking. A name not listed gives nothing, which eraseVolume reports before it
    // looks at a device.
    const QString n = name.toLower();
    if (n == QLatin1String("exfat"))
        return EraseFormat{QStringLiteral("mkfs.exfat"), {}, QStringLiteral("-L"), QStringLiteral("exfat")};
    if (n == QLatin1String("ms-dos fat32") || n == QLatin1String("fat32") || n == QLatin1String("ms-dos"))
        return EraseFormat{QStringLiteral("mkfs.vfat"),
                           {QStringLiteral("-F"), QStringLiteral("32")},
                           QStringLiteral("-n"),
                           QStringLiteral("vfat")};
    if (n == QLatin1String("ext4") || n == QLatin1String("journaled hfs+") || n == QLatin1String("jhfs+") ||
        n == QLatin1String("hfs+"))
        return EraseFormat{QStringLiteral("mkfs.ext4"),
                           {QStringLiteral("-F")},
                           QStringLiteral("-L"),
                           QStringLiteral("ext4")};
    return std::nullopt;
}

} // namespace

// Returns 1 so that a verb can report and leave in one statement. With m_failuresOnStdout set the
// message goes to both streams, not to standard output alone.
int VolumeOperations::fail(const QString& message) const
{
    if (m_failuresOnStdout)
        say(message);
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    return 1;
}

void VolumeOperations::say(const QString& message) const
{
    // The flush lets a program reading through a pipe see progress lines as they happen; otherwise
    // they would sit in the buffer until it filled or the process ended.
    std::fprintf(stdout, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Runs lsblk anew at each call and keeps nothing, so a caller that has changed a device must call
// it again to see the result. Failures are already printed here, and callers just return 1.
std::optional<DiskCatalog> VolumeOperations::catalog()
{
    const ToolRunner::Result r =
        ToolRunner::run(QStringLiteral("lsblk"), {QStringLiteral("--json"), QStringLiteral("--bytes"),
                                                  QStringLiteral("--output-all")});
    if (!r.succeeded()) {
        fail(r.message(QStringLiteral("lsblk")));
        return std::nullopt;
    }
    QString error;
    std::optional<DiskCatalog> c = DiskCatalog::fromLsblkJson(r.output, &error);
    if (!c) {
        fail(error);
        return c;
    }
    // Without udev's database (containers, minimal systems) lsblk knows no file systems: they are
    // probed, and the mount table tells what is mounted. With it, what lsblk lacks is not there.
    if (QFileInfo::exists(QStringLiteral("/run/udev/data")))
        return c;
    // Devices that cannot be opened are left out, as blkid could not read them either. The list
    // may end up empty, and then blkid is not run, because its -p mode needs at least one device.
    QStringList unknown;
    for (const QString& path : c->unprobedPaths())
        if (canOpen(path))
            unknown.append(path);
    if (!unknown.isEmpty()) {
        // blkid's exit status tells only whether every device had something; its output is enough.
        const ToolRunner::Result probed = ToolRunner::run(
            QStringLiteral("blkid"),
            QStringList{QStringLiteral("-p"), QStringLiteral("-o"), QStringLiteral("export")} + unknown);
        c->addProbedFileSystems(probed.output);
    }
    // Also for devices that cannot be read (a container's own disk): the mount table still knows.
    c->addMountedTypes(mountedTypes());
    return c;
}

// The usual first step of a verb that changes or checks a device. Each failure inside has already
// printed its message, so callers return 1 without adding another.
std::optional<VolumeOperations::Target> VolumeOperations::target(const QString& argument)
{
    std::optional<DiskCatalog> c = catalog();
    if (!c)
        return std::nullopt;
    const int index = blockDevice(*c, argument);
    if (index < 0)
        return std::nullopt;
    // The index counts only within this catalog, so the two travel together. The move comes after
    // the lookup, which still needed the catalog in place.
    return Target{std::move(*c), index};
}

int VolumeOperations::blockDevice(const DiskCatalog& catalog, const QString& argument)
{
    QString error;
    const int index = catalog.resolve(argument, &error);
    if (index < 0) {
        fail(error);
        return -1;
    }
    // stat follows symbolic links, so a link that leads to a block device passes as well.
    struct stat st {};
    const QByteArray node = QFile::encodeName(catalog.device(index).path);
    if (::stat(node.constData(), &st) != 0 || !S_ISBLK(st.st_mode)) {
        fail(QStringLiteral("%1 is not a block device").arg(catalog.device(index).path));
        return -1;
    }
    // The node must still be the device lsblk described (a stick swapped in between is not).
    const QString majMin = catalog.device(index).majMin;
    // For example lsblk's "8:17" must equal the major and minor numbers that stat finds on the
    // node now. Without a number from lsblk there is nothing to compare and the test is skipped.
    if (!majMin.isEmpty() &&
        majMin != QStringLiteral("%1:%2").arg(major(st.st_rdev)).arg(minor(st.st_rdev))) {
        fail(QStringLiteral("%1 is no longer the device %2").arg(catalog.device(index).path, majMin));
        return -1;
    }
    return index;
}

bool VolumeOperations::holdsSystem(const DiskCatalog& catalog, int index) const
{
    // A lookup that finds no device gives a negative number, which the final test ignores. Since
    // the whole subtree is searched, asking about sda is answered with true when "/" lies on sda2.
    QList<int> system{catalog.deviceHolding(QStringLiteral("/"))};
    for (const QString& home : homeFolders())
        system.append(catalog.deviceHolding(home));
    const QList<int> under = catalog.subtree(index);
    return std::any_of(system.begin(), system.end(), [&](int s) { return s >= 0 && under.contains(s); });
}

bool VolumeOperations::udisksAvailable()
{
    // udisksctl answers "status" only when it reaches the udisks2 service.
    if (!m_udisks)
        m_udisks = ToolRunner::run(QStringLiteral("udisksctl"), {QStringLiteral("status")}).succeeded();
    return *m_udisks;
}

bool VolumeOperations::canWrite(const BlockDevice& device) const
{
    // Root gets true without a look at the device, so read-only media must be tested apart, as
    // rename and eraseVolume do. A false result is no error: those two and checkVolume then go
    // through udisks2 instead of running the tool themselves.
    return ::geteuid() == 0 || ::access(QFile::encodeName(device.path).constData(), W_OK) == 0;
}

int VolumeOperations::run(const QStringList& args)
{
    // value(0) gives an empty string for an empty command line, which matches no verb and ends in
    // the usage message with status 1. Lower-casing lets "eraseVolume" and "erasevolume" both
    // match.
    const QString verb = args.value(0).toLower();
    const QStringList rest = args.mid(1);
    // Counts the arguments after the verb and reports a mismatch itself. It must be asked before
    // rest.at() is used, which may not go past the end of the list.
    const auto want = [&](qsizetype count) {
        if (rest.size() == count)
            return true;
        fail(QStringLiteral("diskutil %1: expected %2 argument(s), got %3")
                 .arg(args.value(0))
                 .arg(count)
                 .arg(rest.size()));
        return false;
    };
    if (verb == QLatin1String("list"))
        return list(rest);
    if (verb == QLatin1String("info"))
        return info(rest);
    if (verb == QLatin1String("mount"))
        return want(1) ? mount(rest.at(0)) : 1;
    if (verb == QLatin1String("unmount") || verb == QLatin1String("umount"))
        return want(1) ? unmount(rest.at(0)) : 1;
    if (verb == QLatin1String("eject"))
        return want(1) ? eject(rest.at(0)) : 1;
    if (verb == QLatin1String("rename") || verb == QLatin1String("renamevolume"))
        return want(2) ? rename(rest.at(0), rest.at(1)) : 1;
    if (verb == QLatin1String("erasevolume"))
        return want(3) ? eraseVolume(rest.at(0), rest.at(1), rest.at(2)) : 1;
    // The first-aid window shows only standard output: its failures are told there too.
    m_failuresOnStdout = verb == QLatin1String("verifyvolume") || verb == QLatin1String("repairvolume");
    // The flag is already set at this point, so even a wrong number of arguments is told on
    // standard output for these two verbs.
    if (verb == QLatin1String("verifyvolume"))
        return want(1) ? checkVolume(rest.at(0), false) : 1;
    if (verb == QLatin1String("repairvolume"))
        return want(1) ? checkVolume(rest.at(0), true) : 1;
    return fail(
        QStringLiteral("diskutil: unknown verb \"%1\"\n"
                       "Usage: diskutil list -plist | info -plist DEVICE | mount DEVICE | unmount DEVICE |\n"
                       "       eject DEVICE | rename DEVICE NAME | eraseVolume FORMAT NAME DEVICE |\n"
                       "       verifyVolume DEVICE | repairVolume DEVICE")
            .arg(args.value(0)));
}

int VolumeOperations::list(const QStringList& args)
{
    // The arguments must be exactly this one option; an empty or longer list is refused before
    // lsblk is started.
    if (args != QStringList{QStringLiteral("-plist")})
        return fail(QStringLiteral("diskutil list: only \"list -plist\" is supported"));
    const std::optional<DiskCatalog> c = catalog();
    if (!c)
        return 1;
    const QByteArray xml = PlistFile::toXml(c->listPlist());
    // The XML is written with its own length and no added newline, so standard output holds the
    // property list and nothing else.
    std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
    return 0;
}

int VolumeOperations::info(const QStringList& args)
{
    if (args.size() != 2 || args.at(0) != QLatin1String("-plist"))
        return fail(QStringLiteral("diskutil info: only \"info -plist DEVICE\" is supported"));
    const std::optional<DiskCatalog> c = catalog();
    if (!c)
        return 1;
    QString error;
    // Resolves in the catalog directly instead of through target, so the node is not tested as a
    // block device. Nothing is changed here, and only the listed data is shown.
    const int index = c->resolve(args.at(1), &error);
    if (index < 0)
        return fail(error);
    const QByteArray xml = PlistFile::toXml(c->infoPlist(index, statvfsFree));
    std::fwrite(xml.constData(), 1, size_t(xml.size()), stdout);
    return 0;
}

// Used by mount and to bring a volume back after an erase or a check. The caller must look first
// whether the volume is mounted already. On success mountedAt holds the folder, on failure error
// holds the text, and nothing is printed here.
bool VolumeOperations::mountDevice(const DiskCatalog& c, int index, QString* mountedAt, QString* error)
{
    const BlockDevice& d = c.device(index);
    if (udisksAvailable()) {
        const ToolRunner::Result r = ToolRunner::run(QStringLiteral("udisksctl"),
                                                     {QStringLiteral("mount"), QStringLiteral("-b"), d.path});
        if (!r.succeeded()) {
            *error = r.message(QStringLiteral("udisksctl"));
            return false;
        }
        // "Mounted /dev/sdb1 at /media/me/STICK"
        const QString said = QString::fromUtf8(r.output).trimmed();
        // The first " at " is the right one because a device path holds no spaces, so a label that
        // itself contains " at " stays whole. The 4 skips those four characters. Without a match
        // the path stays empty, yet the mount still counts as done.
        const qsizetype at = said.indexOf(QLatin1String(" at "));
        *mountedAt = at >= 0 ? said.mid(at + 4) : QString();
        // Some replies end in a full stop, which is not part of the folder: "/media/me/STICK."
        // becomes "/media/me/STICK".
        if (mountedAt->endsWith(QLatin1Char('.')))
            mountedAt->chop(1);
        return true;
    }
    if (::geteuid() != 0) {
        *error = QStringLiteral("Mounting needs the udisks2 service or administrator rights");
        return false;
    }
    // As root without udisks2: a folder of our own under /run/media/USER, as udisks2 would make.
    const passwd* user = invokingUser();
    const QString base =
        QStringLiteral("/run/media/") + (user ? QFile::decodeName(user->pw_name) : QStringLiteral("root"));
    if (!QDir().mkpath(base)) {
        *error = QStringLiteral("Could not create %1").arg(base);
        return false;
    }
    // A folder that exists and has something in it is passed over: "STICK" in use leads to "STICK
    // 1", then "STICK 2". An existing empty folder is used again.
    QString folder = QDir(base).filePath(mountFolderName(d));
    for (int n = 1; QFileInfo::exists(folder) && !QDir(folder).isEmpty(); ++n)
        folder = QDir(base).filePath(mountFolderName(d) + QLatin1Char(' ') + QString::number(n));
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Could not create %1").arg(folder);
        return false;
    }
    QStringList args;
    // A read-only FAT stick for user 1000 ends up with "-o ro,uid=1000,gid=1000". Without uid and
    // gid the files would belong to root, as these file systems store no Unix owners. With no
    // options the -o is left out entirely.
    QStringList options;
    if (d.readOnly)
        options << QStringLiteral("ro");
    // File systems without owners are mounted for the user who asked.
    if (user && user->pw_uid != 0 &&
        (d.fsType == QLatin1String("vfat") || d.fsType == QLatin1String("exfat") ||
         d.fsType.startsWith(QLatin1String("ntfs"))))
        options << QStringLiteral("uid=%1").arg(user->pw_uid) << QStringLiteral("gid=%1").arg(user->pw_gid);
    if (!options.isEmpty())
        args << QStringLiteral("-o") << options.join(QLatin1Char(','));
    args << d.path << folder;
    const ToolRunner::Result r = ToolRunner::run(QStringLiteral("mount"), args);
    if (!r.succeeded()) {
        // Takes the unused folder away again so that failed attempts do not pile up; rmdir removes
        // only an empty one.
        QDir().rmdir(folder);
        *error = r.message(QStringLiteral("mount"));
        return false;
    }
    *mountedAt = folder;
    return true;
}

// Does not check what the volume holds, so callers must refuse system volumes beforehand. The
// catalog is not updated: isMounted still gives the old answer afterwards.
bool VolumeOperations::unmountDevice(const DiskCatalog& c, int index, QString* error)
{
    const BlockDevice& d = c.device(index);
    if (udisksAvailable()) {
        const ToolRunner::Result r = ToolRunner::run(
            QStringLiteral("udisksctl"), {QStringLiteral("unmount"), QStringLiteral("-b"), d.path});
        if (!r.succeeded())
            *error = r.message(QStringLiteral("udisksctl"));
        return r.succeeded();
    }
    if (::geteuid() != 0) {
        *error = QStringLiteral("Unmounting needs the udisks2 service or administrator rights");
        return false;
    }
    // Every place it is mounted (subvolumes, binds), the deepest first.
    QStringList points = d.mountPoints;
    // Path length serves for depth, since a mount inside another has the longer path: "/mnt/a/b"
    // goes before "/mnt/a". In the other order the outer one would be busy.
    std::sort(points.begin(), points.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& mp : points) {
        const ToolRunner::Result r = ToolRunner::run(QStringLiteral("umount"), {mp});
        // Stops at the first failure; places already unmounted by then stay unmounted.
        if (!r.succeeded()) {
            *error = r.message(QStringLiteral("umount"));
            return false;
        }
        if (mp.startsWith(QLatin1String("/run/media/")) || mp.startsWith(QLatin1String("/media/")))
            QDir().rmdir(mp); // the folder a mount made; left when not empty
    }
    return true;
}

int VolumeOperations::mount(const QString& device)
{
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    // c and d point into t, so t must outlive them; the other verbs follow the same pattern.
    const DiskCatalog* c = &t->catalog;
    const int i = t->index;
    const BlockDevice& d = c->device(i);
    if (DiskCatalog::filesystemName(d).isEmpty())
        return fail(QStringLiteral("Volume on %1 has no file system that can be mounted").arg(d.kname));
    // Being mounted already counts as success, so asking twice does no harm and makes no second
    // mount.
    if (d.isMounted()) {
        say(QStringLiteral("Volume %1 on %2 is already mounted at %3")
                .arg(c->volumeName(i), d.kname, c->mountPoint(i)));
        return 0;
    }
    QString at, error;
    if (!mountDevice(*c, i, &at, &error))
        return fail(QStringLiteral("Volume on %1 failed to mount: %2").arg(d.kname, error));
    say(QStringLiteral("Volume %1 on %2 mounted at %3").arg(c->volumeName(i), d.kname, at));
    return 0;
}

int VolumeOperations::unmount(const QString& device)
{
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    const DiskCatalog* c = &t->catalog;
    const int i = t->index;
    const BlockDevice& d = c->device(i);
    if (!d.isMounted())
        return fail(QStringLiteral("Volume on %1 is not mounted").arg(d.kname));
    // Narrower than holdsSystem: only the volume that holds "/" itself is refused. A home on its
    // own volume is passed on, and the unmount tool decides whether it is busy.
    if (c->deviceHolding(QStringLiteral("/")) == i)
        return fail(QStringLiteral("Volume %1 on %2 holds the running system and cannot be unmounted")
                        .arg(c->volumeName(i), d.kname));
    QString error;
    if (!unmountDevice(*c, i, &error))
        return fail(
            QStringLiteral("Volume %1 on %2 failed to unmount: %3").arg(c->volumeName(i), d.kname, error));
    say(QStringLiteral("Volume %1 on %2 unmounted").arg(c->volumeName(i), d.kname));
    return 0;
}

int VolumeOperations::eject(const QString& device)
{
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    const DiskCatalog* c = &t->catalog;
    // The argument may name a partition: for sdb1 the work is done on sdb, and the refusals that
    // follow name the disk, not the volume given.
    const int given = t->index;
    // A volume's whole disk goes, with everything on it.
    const int whole = c->physicalDevice(given);
    const BlockDevice& disk = c->device(whole);
    if (!c->isEjectable(whole))
        return fail(QStringLiteral("Disk %1 is not ejectable").arg(disk.kname));
    if (holdsSystem(*c, whole))
        return fail(
            QStringLiteral("Disk %1 holds the running system or your home folder and cannot be ejected")
                .arg(disk.kname));
    // Relies on subtree listing a device before what sits on it. A disk sdb with partition sdb1
    // and an opened encrypted volume inside becomes encrypted volume, sdb1, sdb, so nothing is
    // closed while something above still uses it.
    QList<int> under = c->subtree(whole);
    std::reverse(under.begin(), under.end()); // what sits on top goes first
    // Logical devices (LVM, RAID) are the system's to stop; nothing is touched while one is active.
    for (int i : under) {
        const BlockDevice& d = c->device(i);
        // Allowed are the disk itself, partitions and opened encrypted volumes, the kinds the next
        // loop can deal with. This loop runs to its end first, so a refusal leaves all mounts as
        // they were.
        if (i != whole && !d.isPartition() && d.type != QLatin1String("crypt"))
            return fail(QStringLiteral("Disk %1 carries %2 (%3); stop it before ejecting")
                            .arg(disk.kname, d.name, d.type));
    }
    const bool udisks = udisksAvailable();
    QString error;
    for (int i : under) {
        const BlockDevice& d = c->device(i);
        if (d.isMounted() && !unmountDevice(*c, i, &error))
            return fail(QStringLiteral("Disk %1 failed to eject: %2").arg(disk.kname, error));
        // The unmount above must come first, as an encrypted volume cannot be closed while in use.
        // The tools want different names: udisksctl lock takes the encrypted device underneath,
        // which is the parent, while cryptsetup close takes the name of the opened mapping.
        if (d.type == QLatin1String("crypt")) {
            const QString holder = d.parent >= 0 ? c->device(d.parent).path : QString();
            const ToolRunner::Result r =
                udisks ? ToolRunner::run(QStringLiteral("udisksctl"),
                                         {QStringLiteral("lock"), QStringLiteral("-b"), holder})
                       : ToolRunner::run(QStringLiteral("cryptsetup"), {QStringLiteral("close"), d.name});
            // Ends the eject halfway; what was unmounted or closed before this point is not
            // brought back.
            if (!r.succeeded())
                return fail(QStringLiteral("Disk %1 failed to eject: %2")
                                .arg(disk.kname, r.message(udisks ? QStringLiteral("udisksctl")
                                                                  : QStringLiteral("cryptsetup"))));
        }
    }
    ToolRunner::Result r;
    QString tool;
    // A loop device is backed by a file and has no hardware to power off, so it is detached
    // instead. The tool name is kept for the error message further down.
    if (disk.type == QLatin1String("loop")) {
        tool = udisks ? QStringLiteral("udisksctl") : QStringLiteral("losetup");
        r = udisks ? ToolRunner::run(tool, {QStringLiteral("loop-delete"), QStringLiteral("-b"), disk.path})
                   : ToolRunner::run(tool, {QStringLiteral("-d"), disk.path});
    } else if (udisks) {
        tool = QStringLiteral("udisksctl");
        r = ToolRunner::run(tool, {QStringLiteral("power-off"), QStringLiteral("-b"), disk.path});
    } else if (::geteuid() == 0) {
        tool = QStringLiteral("eject");
        r = ToolRunner::run(tool, {disk.path});
    } else {
        return fail(QStringLiteral("Ejecting needs the udisks2 service or administrator rights"));
    }
    if (!r.succeeded())
        return fail(QStringLiteral("Disk %1 failed to eject: %2").arg(disk.kname, r.message(tool)));
    say(QStringLiteral("Disk %1 ejected").arg(disk.kname));
    return 0;
}

int VolumeOperations::rename(const QString& device, const QString& name)
{
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    const DiskCatalog* c = &t->catalog;
    const int i = t->index;
    const BlockDevice& d = c->device(i);
    if (DiskCatalog::filesystemName(d).isEmpty())
        return fail(QStringLiteral("Volume on %1 has no file system to rename").arg(d.kname));
    if (d.readOnly)
        return fail(QStringLiteral("Volume on %1 is read-only").arg(d.kname));

    // Without write access to the node udisks2 sets the label, and it decides whether this user
    // may. The empty map is the options argument that SetLabel expects. Success returns here, so
    // the tools below run only with direct access.
    if (!canWrite(d)) {
        QString error;
        if (!udisksCall(d.kname, QStringLiteral("Filesystem"), QStringLiteral("SetLabel"),
                        {name, QVariantMap()}, nullptr, &error))
            return fail(QStringLiteral("Volume on %1 failed to rename: %2").arg(d.kname, error));
        say(QStringLiteral("Volume on %1 renamed to %2").arg(d.kname, name));
        return 0;
    }

    // Each file system's own label tool; "--" keeps a name starting with "-" a name.
    QString tool;
    // The order of arguments differs by tool: most take the device and then the name, but for
    // xfs_admin the name is the value of -L and must come right after it.
    QStringList args;
    const QString& type = d.fsType;
    if (type == QLatin1String("ext2") || type == QLatin1String("ext3") || type == QLatin1String("ext4")) {
        tool = QStringLiteral("e2label");
        args = {d.path, name};
    } else if (type == QLatin1String("vfat")) {
        tool = QStringLiteral("fatlabel");
        args = {QStringLiteral("--"), d.path, name};
    } else if (type == QLatin1String("exfat")) {
        tool = QStringLiteral("exfatlabel");
        args = {QStringLiteral("--"), d.path, name};
    } else if (type == QLatin1String("ntfs") || type == QLatin1String("ntfs3")) {
        tool = QStringLiteral("ntfslabel");
        args = {QStringLiteral("--"), d.path, name};
    } else if (type == QLatin1String("btrfs")) {
        // A mounted btrfs must be labelled through its mount point, an unmounted one through its
        // device.
        tool = QStringLiteral("btrfs");
        args = {QStringLiteral("filesystem"), QStringLiteral("label"),
                d.isMounted() ? c->mountPoint(i) : d.path, name};
    } else if (type == QLatin1String("xfs")) {
        tool = QStringLiteral("xfs_admin");
        args = {QStringLiteral("-L"), name, d.path};
    } else {
        return fail(
            QStringLiteral("Renaming a %1 volume is not supported").arg(DiskCatalog::filesystemName(d)));
    }
    const ToolRunner::Result r = ToolRunner::run(tool, args);
    if (!r.succeeded())
        return fail(QStringLiteral("Volume on %1 failed to rename: %2").arg(d.kname, r.message(tool)));
    say(QStringLiteral("Volume on %1 renamed to %2").arg(d.kname, name));
    return 0;
}

int VolumeOperations::eraseVolume(const QString& format, const QString& name, const QString& device)
{
    // Checked before the device is looked up, so a mistyped format ends here without lsblk being
    // run.
    const std::optional<EraseFormat> f = eraseFormat(format);
    if (!f) {
        if (format.compare(QLatin1String("APFS"), Qt::CaseInsensitive) == 0)
            return fail(QStringLiteral("APFS cannot be created on Linux"));
        return fail(
            QStringLiteral("Unknown file system \"%1\": use ExFAT, MS-DOS FAT32 or ext4").arg(format));
    }
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    const DiskCatalog* c = &t->catalog;
    const int i = t->index;
    const BlockDevice& d = c->device(i);
    // The subtree counts the device itself, so a size of 1 means nothing sits on it. A disk with a
    // partition table is refused here rather than losing all its volumes at once.
    if (c->subtree(i).size() > 1)
        return fail(
            QStringLiteral("%1 has partitions or devices on it; erase one of its volumes").arg(d.kname));
    // These refusals must stay ahead of the unmount and the wipe: past them, data is lost.
    if (holdsSystem(*c, i))
        return fail(
            QStringLiteral("Volume on %1 holds the running system or your home folder and cannot be erased")
                .arg(d.kname));
    if (d.readOnly)
        return fail(QStringLiteral("Volume on %1 is read-only").arg(d.kname));

    say(QStringLiteral("Started erase on %1").arg(d.kname));
    QString error;
    if (d.isMounted()) {
        say(QStringLiteral("Unmounting disk"));
        if (!unmountDevice(*c, i, &error))
            return fail(QStringLiteral("Volume on %1 failed to unmount: %2").arg(d.kname, error));
    }
    say(QStringLiteral("Creating %1 file system").arg(f->udisksType));
    if (!canWrite(d)) {
        // take-ownership asks udisks2 to give the new file system's root folder to the calling
        // user where the type has owners, as ext4 does; otherwise it would belong to root.
        QVariantMap options{{QStringLiteral("take-ownership"), true}};
        // An empty name leaves the label option out altogether, here and on the mkfs route,
        // instead of passing an empty label.
        if (!name.isEmpty())
            options.insert(QStringLiteral("label"), name);
        if (!udisksCall(d.kname, QStringLiteral("Block"), QStringLiteral("Format"), {f->udisksType, options},
                        nullptr, &error))
            return fail(QStringLiteral("Volume on %1 failed to erase: %2").arg(d.kname, error));
    } else {
        // Old signatures go first, so nothing of the former file system is found beside the new one.
        if (!ToolRunner::find(QStringLiteral("wipefs")).isEmpty())
            ToolRunner::run(QStringLiteral("wipefs"), {QStringLiteral("--all"), d.path});
        // For FAT32 named STICK on /dev/sdb1 this builds "-F 32 -n STICK /dev/sdb1". The wipefs
        // step before it is optional and its result is not looked at; the status of the mkfs
        // program decides.
        QStringList args = f->options;
        if (!name.isEmpty())
            args << f->labelOption << name;
        args << d.path;
        const ToolRunner::Result r = ToolRunner::run(f->maker, args);
        if (!r.succeeded())
            return fail(QStringLiteral("Volume on %1 failed to erase: %2").arg(d.kname, r.message(f->maker)));
    }

    // The new volume is mounted, as the erase of a mounted one leaves it.
    const std::optional<DiskCatalog> after = catalog();
    // Looked up in a new catalog because the old one still describes the former file system, whose
    // type and label mountDevice would use. The index stays -1 without a catalog, and the test
    // below then stops before it reads one.
    const int j = after ? after->resolve(QStringLiteral("/dev/") + d.kname, &error) : -1;
    QString at;
    // The erase itself has worked, so a failed mount is only noted on standard error and the exit
    // status remains 0.
    if (j < 0 || !mountDevice(*after, j, &at, &error))
        std::fprintf(stderr, "Erased, but the new volume could not be mounted: %s\n",
                     error.toLocal8Bit().constData());
    else
        say(QStringLiteral("Mounting disk"));
    say(QStringLiteral("Finished erase on %1 %2").arg(d.kname, name));
    return 0;
}

// Both verifying and repairing run through here: unmount if needed, check, mount again, then give
// the verdict. The verdict comes last so that a volume with problems is mounted again too.
int VolumeOperations::checkVolume(const QString& device, bool repair)
{
    const std::optional<Target> t = target(device);
    if (!t)
        return 1;
    const DiskCatalog* c = &t->catalog;
    const int i = t->index;
    const BlockDevice& d = c->device(i);
    const QString volume = c->volumeName(i);
    if (DiskCatalog::filesystemName(d).isEmpty())
        return fail(QStringLiteral("Volume on %1 has no file system to check").arg(d.kname));
    // Kept from the first snapshot, since it decides at the end whether to mount again; a volume
    // that was not mounted stays that way. The system check applies only to a mounted volume.
    const bool wasMounted = d.isMounted();
    if (wasMounted && holdsSystem(*c, i))
        return fail(
            QStringLiteral("Volume %1 on %2 holds the running system or your home folder; it can only be "
                           "checked when it is not in use")
                .arg(volume, d.kname));

    say(QStringLiteral("Started file system %1 on %2 (%3)")
            .arg(repair ? QStringLiteral("repair") : QStringLiteral("verification"), d.kname, volume));
    QString error;
    if (wasMounted) {
        say(QStringLiteral("Unmounting %1 for the check").arg(c->mountPoint(i)));
        if (!unmountDevice(*c, i, &error))
            return fail(QStringLiteral("Volume %1 on %2 failed to unmount: %3").arg(volume, d.kname, error));
    }

    // Stays false unless a tool or udisks2 reports success, so a check that could not start ends
    // as a failure.
    bool ok = false;
    if (!canWrite(d)) {
        QVariant answer;
        // Check and Repair both answer with a boolean. A failed call and an answer of false both
        // leave ok false, but only the failed call fills in error, which is then shown.
        ok = udisksCall(d.kname, QStringLiteral("Filesystem"),
                        repair ? QStringLiteral("Repair") : QStringLiteral("Check"), {QVariantMap()}, &answer,
                        &error) &&
             answer.toBool();
        if (!error.isEmpty())
            say(error);
    } else {
        QString tool = QStringLiteral("fsck");
        // With -n fsck answers no to its questions and changes nothing; with -y it answers yes and
        // repairs without waiting for input, which nobody could give here.
        QStringList args{repair ? QStringLiteral("-y") : QStringLiteral("-n"), d.path};
        if (d.fsType == QLatin1String("btrfs")) {
            // Btrfs has no safe automatic repair; both check without writing.
            tool = QStringLiteral("btrfs");
            args = {QStringLiteral("check"), QStringLiteral("--readonly"), d.path};
        } else if (d.fsType.startsWith(QLatin1String("ntfs"))) {
            tool = QStringLiteral("ntfsfix");
            // For ntfsfix the default is to write, so it is verification that needs the extra -n.
            args = repair ? QStringList{d.path} : QStringList{QStringLiteral("-n"), d.path};
        }
        // The tool's output goes straight to standard output while it runs. A negative status
        // means it did not start; other values are its exit status.
        const int status = ToolRunner::stream(tool, args, stdout);
        if (status < 0)
            say(QStringLiteral("%1 is not installed or could not be started").arg(tool));
        // fsck: 0 clean, 1 errors corrected.
        ok = status == 0 || (repair && status == 1 && tool == QLatin1String("fsck"));
        // Exit status 1 from fsck passes for a repair, as the errors were corrected, but for a
        // verification it means errors were found and the code is shown. From btrfs or ntfsfix a 1
        // is a failure in either mode.
        if (status > 0 && !ok)
            say(QStringLiteral("File system check exit code is %1").arg(status));
    }

    if (wasMounted) {
        const std::optional<DiskCatalog> after = catalog();
        // The new catalog shows the volume as it is after the check. The mount may land in another
        // folder than before, so the new place is printed. A failure here is told to the user but
        // does not alter the exit status.
        const int j = after ? after->resolve(QStringLiteral("/dev/") + d.kname, &error) : -1;
        QString at;
        if (j >= 0 && mountDevice(*after, j, &at, &error))
            say(QStringLiteral("Remounted at %1").arg(at));
        else
            say(QStringLiteral("The volume could not be mounted again: %1").arg(error));
    }
    // Also reached when the check could not be run at all; the line printed earlier then gives the
    // actual cause.
    if (!ok)
        return fail(
            QStringLiteral("Error: file system %1 on %2 (%3) found problems")
                .arg(repair ? QStringLiteral("repair") : QStringLiteral("verification"), d.kname, volume));
    say(repair
            ? QStringLiteral("File system repair on %1 (%2) finished; the volume is OK").arg(d.kname, volume)
            : QStringLiteral("The volume %1 on %2 appears to be OK").arg(volume, d.kname));
    return 0;
}

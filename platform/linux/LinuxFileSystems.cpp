/*
 * Answers questions about the file system and disk under a path by joining three sources:
 * stat/statfs on the path, the mount table and sysfs. volumeInfo and medium both take the device
 * number from stat, choose a mount with mountFor and hand both to blockFolder to reach the block
 * device's attributes. The mount table is read anew for each query, and the chosen Mount points
 * into that local list, so the list has to outlive it. The immutable flag takes another way: an
 * ioctl on a descriptor of the file itself.
 */
#include "platform/linux/LinuxFileSystems.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform {
namespace {

// "\040" and friends in mountinfo fields.
QString unescapeOctal(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash. Without them, or when they are not octal,
        // the backslash is kept as an ordinary character.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(c));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only once all bytes are in place, so a multi-byte character is never converted in
    // pieces.
    return QFile::decodeName(out);
}

// Owns one descriptor for a scope; get() is negative when the open failed. O_NOFOLLOW refuses a
// symbolic link as the last path component, and O_NONBLOCK keeps the open of a FIFO from waiting
// for a writer.
class ReadOnlyFd {
public:
    explicit ReadOnlyFd(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
    {
    }
    ~ReadOnlyFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

LinuxFileSystems::LinuxFileSystems(QString procRoot, QString sysRoot, QString udevRoot)
    : m_procRoot(std::move(procRoot)), m_sysRoot(std::move(sysRoot)), m_udevRoot(std::move(udevRoot))
{
}

QString LinuxFileSystems::typeForMagic(qint64 magic)
{
    // f_type can be a signed type, so a magic with its top bit set, such as 0x9123683E, may arrive
    // negative; the cast compares the low 32 bits only.
    switch (static_cast<quint32>(magic)) {
    case 0xEF53:
        return QStringLiteral("ext4"); // ext2, ext3 and ext4 share it
    case 0x5346544E:
        return QStringLiteral("ntfs");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x2FC12FC1:
        return QStringLiteral("zfs");
    case 0xCA451A4E:
        return QStringLiteral("bcachefs");
    case 0x58465342:
        return QStringLiteral("xfs");
    case 0xF2F52010:
        return QStringLiteral("f2fs");
    case 0x4D44:
        return QStringLiteral("vfat");
    case 0x2011BAB0:
        return QStringLiteral("exfat");
    case 0x482B:
        return QStringLiteral("hfsplus");
    case 0x01021994:
        return QStringLiteral("tmpfs");
    case 0x794C7630:
        return QStringLiteral("overlay");
    case 0x6969:
        return QStringLiteral("nfs");
    case 0xFF534D42:
        return QStringLiteral("cifs");
    default:
        return {};
    }
}

QList<LinuxFileSystems::Mount> LinuxFileSystems::parseMountInfo(const QByteArray& text)
{
    // id parent major:minor root mount-point options [optional...] - type source super-options
    QList<Mount> mounts;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        // Six fields come before the optional ones, so the separator is at index 6 or later. In
        // "36 35 8:1 / /mnt rw shared:1 - ext4 /dev/sda1 rw" it is at 7, the type at 8 and the
        // source at 9. A missing separator gives -1 and the line is skipped, as is the empty piece
        // after the last newline.
        const qsizetype dash = f.indexOf("-");
        if (f.size() < 5 || dash < 6 || dash + 2 >= f.size())
            continue;
        const QList<QByteArray> dev = f[2].split(':');
        if (dev.size() != 2)
            continue;
        Mount m;
        m.major = dev[0].toUInt();
        m.minor = dev[1].toUInt();
        // Unescaped only after the split: a space inside a mount point would otherwise break the
        // field count.
        m.mountPoint = unescapeOctal(f[4]);
        m.type = QString::fromLatin1(f[dash + 1]);
        m.source = unescapeOctal(f[dash + 2]);
        mounts.append(m);
    }
    return mounts;
}

// Returns a pointer into mounts, or null when no mount of that device lies over path. The
// comparison is textual, so path has to be canonical.
const LinuxFileSystems::Mount* LinuxFileSystems::mountFor(const QList<Mount>& mounts, unsigned major,
                                                          unsigned minor, const QString& path)
{
    const Mount* best = nullptr;
    for (const Mount& m : mounts) {
        if (m.major != major || m.minor != minor)
            continue;
        // The added slash keeps "/mnt/a" from claiming "/mnt/ab". The root is tested apart,
        // because "/" plus a slash would match no canonical path.
        const bool over = m.mountPoint == QLatin1String("/") || path == m.mountPoint ||
                          path.startsWith(m.mountPoint + QLatin1Char('/'));
        // Later mounts hide earlier ones at the same point.
        if (over && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    }
    return best;
}

QList<LinuxFileSystems::Mount> LinuxFileSystems::mounts() const
{
    QFile f(m_procRoot + QStringLiteral("/self/mountinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(f.readAll());
}

// An unreadable file and an empty one both give an empty string. Trimming drops the trailing
// newline, so callers can compare with "0" or "1".
QString LinuxFileSystems::readSys(const QString& path) const
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).trimmed() : QString();
}

QString LinuxFileSystems::blockFolder(unsigned major, unsigned minor, const Mount* mount) const
{
    // Major 0 marks a device number with no block device behind it, so the lookup by number is
    // skipped.
    if (major != 0) {
        const QString byNumber = m_sysRoot + QStringLiteral("/dev/block/%1:%2").arg(major).arg(minor);
        if (QFileInfo::exists(byNumber))
            return byNumber;
    }
    // Btrfs and others report an anonymous device: go by the device they are mounted from.
    if (mount && mount->source.startsWith(QLatin1String("/dev/"))) {
        // /dev/mapper/x and /dev/disk/by-* are links to the kernel's name.
        const QString real = QFileInfo(mount->source).canonicalFilePath();
        // For example, /dev/mapper/root linked to /dev/dm-0 leads to class/block/dm-0. A source
        // that does not resolve is tried by its own last name.
        const QString name = QFileInfo(real.isEmpty() ? mount->source : real).fileName();
        const QString byName = m_sysRoot + QStringLiteral("/class/block/") + name;
        if (QFileInfo::exists(byName))
            return byName;
    }
    return {};
}

VolumeInfo LinuxFileSystems::volumeInfo(const QString& path) const
{
    VolumeInfo info;
    const QByteArray native = QFile::encodeName(path);
    struct statfs sfs;
    struct stat st;
    // Both calls must succeed; otherwise info goes back without result being set.
    if (::statfs(native.constData(), &sfs) != 0 || ::stat(native.constData(), &st) != 0)
        return info;
    info.result = true;
    info.writable = (sfs.f_flags & ST_RDONLY) == 0;
    const QList<Mount> all = mounts();
    // stat followed any links, so the mount has to be looked up by the resolved path too.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const Mount* mount = mountFor(all, ::major(st.st_dev), ::minor(st.st_dev), canonical);
    info.type = typeForMagic(sfs.f_type);
    if (mount) {
        info.volume = mount->mountPoint;
        info.description = mount->source;
        info.unmountable = mount->mountPoint != QLatin1String("/");
        if (info.type.isEmpty())
            info.type = mount->type.section(QLatin1Char('.'), 0, 0).toLower(); // "fuse.sshfs" -> "fuse"
    }
    // FUSE drivers (ntfs-3g among them) say only "fuseblk": udev knows what is on the device.
    if (info.type == QLatin1String("fuseblk")) {
        QFile udev(m_udevRoot + QStringLiteral("/b%1:%2").arg(::major(st.st_dev)).arg(::minor(st.st_dev)));
        if (udev.open(QIODevice::ReadOnly)) {
            // The prefix is 13 characters long: "E:ID_FS_TYPE=ntfs" gives "ntfs". Without a
            // readable record or such a line the type stays "fuseblk".
            for (const QByteArray& line : udev.readAll().split('\n'))
                if (line.startsWith("E:ID_FS_TYPE="))
                    info.type = QString::fromLatin1(line.mid(13)).toLower();
        }
    }
    const QString block = blockFolder(::major(st.st_dev), ::minor(st.st_dev), mount);
    if (!block.isEmpty()) {
        QString removable = readSys(block + QStringLiteral("/removable"));
        // A partition's folder lacks this attribute and lies inside its disk's folder. The entries
        // in sysfs are links, and the kernel applies ".." after following them, which leads to the
        // disk.
        if (removable.isEmpty())
            removable = readSys(block + QStringLiteral("/../removable"));
        info.removable = removable == QLatin1String("1");
    }
    return info;
}

Medium LinuxFileSystems::medium(const QString& path) const
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return Medium::Unknown;
    const QList<Mount> all = mounts();
    const Mount* mount =
        mountFor(all, ::major(st.st_dev), ::minor(st.st_dev), QFileInfo(path).canonicalFilePath());
    const QString block = blockFolder(::major(st.st_dev), ::minor(st.st_dev), mount);
    if (block.isEmpty())
        return Medium::Unknown;
    // A partition has no queue of its own: its disk's is one folder up.
    QString rotational = readSys(block + QStringLiteral("/queue/rotational"));
    if (rotational.isEmpty())
        rotational = readSys(block + QStringLiteral("/../queue/rotational"));
    // Only an explicit "0" or "1" decides; a missing attribute gives Unknown rather than a guess.
    if (rotational == QLatin1String("0"))
        return Medium::SolidState;
    if (rotational == QLatin1String("1"))
        return Medium::Rotational;
    return Medium::Unknown;
}

// False also covers a file that cannot be opened and a file system without these flags.
bool LinuxFileSystems::isImmutable(const QString& path) const
{
    const ReadOnlyFd fd(path);
    int flags = 0;
    return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL);
}

bool LinuxFileSystems::clearImmutable(const QString& path)
{
    const ReadOnlyFd fd(path);
    int flags = 0;
    if (fd.get() < 0 || ::ioctl(fd.get(), FS_IOC_GETFLAGS, &flags) != 0)
        return false;
    // Nothing to clear counts as success, and returning here spares the caller the privilege that
    // setting flags needs.
    if (!(flags & FS_IMMUTABLE_FL))
        return true;
    // FS_IOC_SETFLAGS replaces the whole set, so the other flags just read are passed back
    // unchanged.
    flags &= ~FS_IMMUTABLE_FL;
    return ::ioctl(fd.get(), FS_IOC_SETFLAGS, &flags) == 0; // needs CAP_LINUX_IMMUTABLE
}

} // namespace platform

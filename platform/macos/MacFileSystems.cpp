/*
 * Answers questions about volumes and the immutable flag in one of two builds: on macOS through
 * statfs, lstat and lchflags, elsewhere by forwarding each call to the LinuxFileSystems in m_host.
 * The macOS constructor leaves m_host null, so code in that branch must not use it.
 */
#include "platform/macos/MacFileSystems.h"

#include "platform/linux/LinuxFileSystems.h"

#include <QFile>

#ifdef Q_OS_MACOS
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_MACOS

MacFileSystems::MacFileSystems() = default;
MacFileSystems::~MacFileSystems() = default;

VolumeInfo MacFileSystems::volumeInfo(const QString& path) const
{
    VolumeInfo info;
    struct statfs sfs;
    // On failure the untouched default info is returned; result is set to true only past this
    // point.
    if (::statfs(QFile::encodeName(path).constData(), &sfs) != 0)
        return info;
    info.result = true;
    info.volume = QFile::decodeName(sfs.f_mntonname);
    info.description = QFile::decodeName(sfs.f_mntfromname);
    info.type = QString::fromLatin1(sfs.f_fstypename).toLower();
    info.writable = (sfs.f_flags & MNT_RDONLY) == 0;
    info.removable = (sfs.f_flags & MNT_LOCAL) == 0;
    info.unmountable = (sfs.f_flags & MNT_ROOTFS) == 0;
    return info;
}

Medium MacFileSystems::medium(const QString&) const
{
    return Medium::Unknown;
}

bool MacFileSystems::isImmutable(const QString& path) const
{
    struct stat st;
    // lstat reads the flags of a link itself, not of its target.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_flags & UF_IMMUTABLE);
}

bool MacFileSystems::clearImmutable(const QString& path)
{
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    if (::lstat(native.constData(), &st) != 0)
        return false;
    // A file without the flag succeeds with no write. Otherwise only this bit is cleared and the
    // other flags are kept; lchflags, like lstat above, acts on a link itself.
    return !(st.st_flags & UF_IMMUTABLE) || ::lchflags(native.constData(), st.st_flags & ~UF_IMMUTABLE) == 0;
}

#else

MacFileSystems::MacFileSystems() : m_host(std::make_unique<LinuxFileSystems>()) {}
MacFileSystems::~MacFileSystems() = default;
VolumeInfo MacFileSystems::volumeInfo(const QString& path) const
{
    return m_host->volumeInfo(path);
}
Medium MacFileSystems::medium(const QString& path) const
{
    return m_host->medium(path);
}
bool MacFileSystems::isImmutable(const QString& path) const
{
    return m_host->isImmutable(path);
}
bool MacFileSystems::clearImmutable(const QString& path)
{
    return m_host->clearImmutable(path);
}

#endif

} // namespace platform

#pragma once

#include "platform/FileSystems.h"

#include <QList>
#include <sys/types.h>

namespace platform {

// The type from statfs (its magic number, or the mount table's name where the magic is not
// telling, such as FUSE), the mount from /proc/self/mountinfo, solid-state from the block
// device's queue/rotational in sysfs, the immutable flag through FS_IOC_GETFLAGS/SETFLAGS.
// The roots of /proc, /sys and the udev database can be moved for tests.
class LinuxFileSystems : public FileSystems {
public:
    struct Mount {
        unsigned major = 0, minor = 0;
        QString mountPoint, type, source;
    };

    explicit LinuxFileSystems(QString procRoot = QStringLiteral("/proc"),
                              QString sysRoot = QStringLiteral("/sys"),
                              QString udevRoot = QStringLiteral("/run/udev/data"));

    VolumeInfo volumeInfo(const QString& path) const override;
    Medium medium(const QString& path) const override;
    bool isImmutable(const QString& path) const override;
    bool clearImmutable(const QString& path) override;

    // The mount that holds path on device (major, minor): the longest mount point over the path.
    static const Mount* mountFor(const QList<Mount>& mounts, unsigned major, unsigned minor,
                                 const QString& path);
    static QList<Mount> parseMountInfo(const QByteArray& text);
    // The name of a statfs magic number, empty for one we do not know.
    static QString typeForMagic(qint64 magic);

private:
    QList<Mount> mounts() const;
    // The block device's sysfs folder for (major, minor), or by the mount's /dev source name.
    QString blockFolder(unsigned major, unsigned minor, const Mount* mount) const;
    QString readSys(const QString& path) const;

    QString m_procRoot, m_sysRoot, m_udevRoot;
};

} // namespace platform

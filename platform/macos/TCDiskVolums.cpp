#include "platform/macos/TCDiskVolums.h"

#include "base/Log.h"
#include "platform/JunkLocations.h"
#include "platform/Platform.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace platform {
namespace {

// Volume parameters of a root: false (after the log line) when they cannot be read. A volume
// that reports no blocks at all has no size and is left out without a message.
bool hasSize(const QByteArray& resolvedRoot, bool* ok)
{
    struct statvfs vfs;
    if (statvfs(resolvedRoot.constData(), &vfs) != 0) {
        blog("FSGetVolumeParms failed returned %d\n", -errno);
        *ok = false;
        return false;
    }
    *ok = true;
    return vfs.f_blocks > 0;
}

} // namespace

QStringList TCDiskVolums::allDiskVolums(const Paths& paths)
{
    QStringList roots;
    bool ok = false;
    if (hasSize(QFile::encodeName(paths.resolve(QStringLiteral("/"))), &ok))
        roots.append(QStringLiteral("/"));

    const QByteArray volumes = QFile::encodeName(paths.resolve(QStringLiteral("/Volumes")));
    QList<QByteArray> names;
    JunkLocations::listFolder(volumes, &names);
    for (const QByteArray& name : names) {
        // The boot volume also appears here, as a link back to "/".
        const QByteArray mountPoint = JunkLocations::join(volumes, name);
        struct stat st;
        if (lstat(mountPoint.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (hasSize(mountPoint, &ok))
            roots.append(QStringLiteral("/Volumes/") + QFile::decodeName(name));
    }
    return roots;
}

} // namespace platform

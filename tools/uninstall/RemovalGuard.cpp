#include "tools/uninstall/RemovalGuard.h"

#include "base/Log.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFileInfo>

namespace RemovalGuard {
namespace {

// The path with "." and "..", doubled and trailing slashes gone, and linked folders on the way
// resolved (the item itself is left as it is: a link is removed as a link).
QString normalized(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (parent.isEmpty() || clean == QLatin1String("/"))
        return clean;
    return parent == QLatin1String("/") ? parent + info.fileName()
                                        : parent + QLatin1Char('/') + info.fileName();
}

} // namespace

bool refuses(const QString& path)
{
    bool refuse = path.isEmpty() || !QDir::isAbsolutePath(path);
    if (!refuse) {
        const QString target = normalized(path);
        const QString cleanTarget = QDir::cleanPath(path);
        refuse = target == QLatin1String("/") || target == QFileInfo(QDir::homePath()).canonicalFilePath() ||
                 target == QDir::cleanPath(QDir::homePath());
        // Every home folder of the machine: /home/NAME, /root, /Users/NAME.
        const QString parent = QFileInfo(target).absolutePath();
        refuse = refuse || parent == QLatin1String("/home") || target == QLatin1String("/root") ||
                 parent == QLatin1String("/Users");
        for (const QString& folder : platform::current().appInventory().protectedFolders()) {
            if (refuse)
                break;
            const QString clean = QDir::cleanPath(folder);
            const QString canonical = QFileInfo(clean).canonicalFilePath();
            refuse = target == clean || cleanTarget == clean || (!canonical.isEmpty() && target == canonical);
        }
        if (refuse && parent == QLatin1String("/home") && QFileInfo(target).isFile())
            refuse = false; // a file lying in /home is nobody's home
    }
    if (refuse)
        blog("--refuse to remove protected folder ---::%@", path);
    return refuse;
}

} // namespace RemovalGuard

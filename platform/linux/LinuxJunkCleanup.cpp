#include "platform/linux/LinuxJunkCleanup.h"

#include "app/Log.h"
#include "platform/Platform.h"
#include "platform/RemoveTree.h"

#include <QFile>
#include <QSet>

#include <sys/stat.h>

namespace platform {
namespace {

bool isRealFolder(const QByteArray& path)
{
    struct stat st {};
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

void removeEntry(const QByteArray& path)
{
    std::string error;
    if (!removeTree(path.toStdString(), true, &error))
        blog("empty trash failed: %@", QString::fromStdString(error));
}

// The trash folders of the junk table: a trash is listed by its files/ folder.
QList<QByteArray> trashFolders()
{
    QList<JunkLocation> locations;
    current().junkLocations().folderPath(3, locations);
    QList<QByteArray> out;
    QSet<QByteArray> seen;
    for (const JunkLocation& l : locations) {
        QByteArray path = l.path;
        while (path.endsWith('/') && path.size() > 1)
            path.chop(1);
        if (l.kind != JunkLocation::Folder || !path.startsWith('/') || !path.endsWith("/files"))
            continue;
        const QByteArray trash = path.left(path.size() - int(sizeof("/files") - 1));
        if (trash.isEmpty() || seen.contains(trash) || !isRealFolder(trash) || !isRealFolder(path))
            continue;
        seen.insert(trash);
        out.append(trash);
    }
    return out;
}

} // namespace

QString LinuxJunkCleanup::emptyTrash()
{
    QStringList emptied;
    for (const QByteArray& trash : trashFolders()) {
        QList<QByteArray> names;
        if (JunkLocations::listFolder(trash + "/files", &names)) {
            for (const QByteArray& name : names)
                removeEntry(JunkLocations::join(trash + "/files", name));
        }
        // The records of what was in files/; anything else in info/ is not ours to remove.
        names.clear();
        if (isRealFolder(trash + "/info") && JunkLocations::listFolder(trash + "/info", &names)) {
            for (const QByteArray& name : names) {
                if (name.endsWith(".trashinfo"))
                    removeEntry(JunkLocations::join(trash + "/info", name));
            }
        }
        const QByteArray sizes = trash + "/directorysizes"; // a cache of sizes of files/ folders
        if (JunkLocations::exists(sizes))
            removeEntry(sizes);
        emptied.append(QFile::decodeName(trash));
    }
    return emptied.join(QStringLiteral(", "));
}

} // namespace platform

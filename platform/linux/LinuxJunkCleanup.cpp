#include "platform/linux/LinuxJunkCleanup.h"

#include "base/Log.h"
#include "platform/Platform.h"
#include "platform/SafeTree.h"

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

// Removes trash/folder/name, reached from the trash folder without following links. False (and
// logged) when anything of it is left.
bool removeEntry(const QByteArray& trash, const char* folder, const QByteArray& name)
{
    SafeTree::Options options;
    options.makeOwnFoldersWritable = true;
    const SafeTree::Outcome outcome =
        SafeTree::removeTree(trash.toStdString(), {folder, name.toStdString()}, options);
    if (outcome.ok() && outcome.chosenRemoved)
        return true;
    blog("empty trash failed: %@", QFile::decodeName(QByteArray::fromStdString(outcome.firstError())));
    return false;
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
        bool all = true;
        QList<QByteArray> names;
        if (JunkLocations::listFolder(trash + "/files", &names)) {
            for (const QByteArray& name : names)
                all = removeEntry(trash, "files", name) && all;
        }
        // The records of what was in files/; anything else in info/ is not ours to remove.
        names.clear();
        if (isRealFolder(trash + "/info") && JunkLocations::listFolder(trash + "/info", &names)) {
            for (const QByteArray& name : names) {
                if (name.endsWith(".trashinfo"))
                    all = removeEntry(trash, "info", name) && all;
            }
        }
        // A cache of sizes of files/ folders.
        if (JunkLocations::exists(trash + "/directorysizes"))
            all = SafeTree::removeTree(trash.toStdString(), std::vector<std::string>{"directorysizes"}).chosenRemoved && all;
        if (all) // only what really was emptied is reported
            emptied.append(QFile::decodeName(trash));
    }
    return emptied.join(QStringLiteral(", "));
}

} // namespace platform

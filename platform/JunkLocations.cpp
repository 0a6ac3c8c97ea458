/*
 * Builds the lists of junk locations: an index picks a category's table, and static helpers append
 * what the file system holds at that moment. Fixed paths go through QFile::encodeName, while
 * listed names stay the bytes readdir gave, so a name that does not decode still leads to its
 * file. Listings end in listFolderAt, whether the folder was opened by path or component by
 * component below an anchor. Application rules simply run one after another, and a folder that is
 * absent adds no entries.
 */
#include "platform/JunkLocations.h"

#include "base/Log.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

QString extensionOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // No dot gives -1 and a lone leading dot gives 0, and both mean no extension: ".txt" yields
    // nothing, "a.tar.gz" yields "gz".
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

bool isRealFolder(const QByteArray& path)
{
    struct stat st;
    // lstat looks at the link itself, so a link to a folder is not a real folder here.
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lists a folder whose failure to read is worth a log line (a missing folder is not).
bool listOrLog(const QString& folder, QList<QByteArray>* names)
{
    const QByteArray path = QFile::encodeName(folder);
    if (JunkLocations::listFolder(path, names))
        return true;
    if (JunkLocations::exists(path))
        blog("Error reading directory: %@", folder);
    return false;
}

} // namespace

void JunkLocations::folderPath(int index, QList<JunkLocation>& array) const
{
    switch (index) {
    case 0:
        systemJunk(array);
        break;
    case 1:
        applicationJunk(array);
        break;
    case 2:
        mailAttachments(array);
        break;
    case 3:
        trashPaths(array);
        break;
    case 4:
        cleanerxCode(array);
        break;
    default:
        break;
    }
}

void JunkLocations::addFolder(const QString& path, QList<JunkLocation>& array)
{
    array.append({QFile::encodeName(path), JunkLocation::Folder});
}

void JunkLocations::addFolderOnce(const QString& path, QList<JunkLocation>& array)
{
    const JunkLocation location{QFile::encodeName(path), JunkLocation::Folder};
    // Equality covers path bytes, kind and anchor, so "/a" and "/a/" count as two different
    // locations.
    if (!array.contains(location))
        array.append(location);
}

void JunkLocations::getSubPathFilesWithPath(const QString& path, QList<JunkLocation>& array)
{
    const QByteArray folder = QFile::encodeName(path);
    QList<QByteArray> names;
    if (!listFolder(folder, &names))
        return;
    for (const QByteArray& name : names)
        array.append({join(folder, name), JunkLocation::Item});
}

void JunkLocations::getSubPathFilesBelow(const QByteArray& listed, const QByteArray& relative,
                                         QList<JunkLocation>& array)
{
    QList<QByteArray> names;
    // A failed open arrives as -1 and is refused there; otherwise the descriptor is taken over, so
    // nothing is left to close here.
    if (!listFolderAt(openFolderBelow(listed, relative), &names))
        return;
    const QByteArray folder = join(listed, relative);
    // The anchor is the length of the listed part. With listed "/apps" and relative "x/cache",
    // entry "f" becomes "/apps/x/cache/f" with anchor 5, and x, cache and f are then reached
    // without following links.
    for (const QByteArray& name : names)
        array.append({join(folder, name), JunkLocation::Item, listed.size()});
}

void JunkLocations::addFile(const QString& path, QList<JunkLocation>& array)
{
    const QByteArray file = QFile::encodeName(path);
    if (exists(file))
        array.append({file, JunkLocation::File});
}

void JunkLocations::addApplicationCaches(const ApplicationFolders& folders, QList<JunkLocation>& array)
{
    getSubPathFilesWithPath(folders.dropboxCache, array);
    addSteamCacheFilesWithPath(folders.steam, array);
    addTeamsCacheFilesWithPath(folders.teams, array);
    addMinecraftCacheFilesWithPath(folders.minecraft, array);
    getMinecraftLogFiles(folders.minecraft, array);
    addFile(folders.minecraft + QStringLiteral("launcher_cef_log.txt"), array);
    addFile(folders.minecraft + QStringLiteral(".mixin.out"), array);
    addLunarclientCacheFilesWithPath(folders.lunarclient, array);
    getLunarclientSubPtathLog(folders.lunarclient, array);
    getSubPathFilesWithPath(folders.lunarclient + QStringLiteral("offline/files/"), array);
}

void JunkLocations::addSteamCacheFilesWithPath(const QString& steamFolder, QList<JunkLocation>& array)
{
    // Sub-paths are appended as plain text, so the folder must end in "/": "/g" plus "logs/" would
    // name "/glogs/".
    for (const char* sub : {"appcache/", "depotcache/", "logs/", "steamapps/shadercache/", "steamapps/temp/",
                            "steamapps/download/"})
        getSubPathFilesWithPath(steamFolder + QLatin1String(sub), array);
}

void JunkLocations::addTeamsCacheFilesWithPath(const QString& teamsFolder, QList<JunkLocation>& array)
{
    for (const char* sub : {"IndexedDB", "Cache", "Application Cache", "Code Cache", "blob_storage",
                            "databases", "gpucache", "Local Storage", "tmp", "watchdog"})
        getSubPathFilesWithPath(teamsFolder + QLatin1String(sub), array);

    const QByteArray folder = QFile::encodeName(teamsFolder);
    QList<QByteArray> names;
    // The result is not needed: a folder that cannot be opened leaves names empty, and names read
    // before a failure are still tested.
    listFolder(folder, &names);
    for (const QByteArray& name : names) {
        if (matchesFilePattern(QFile::decodeName(name)))
            array.append({join(folder, name), JunkLocation::Item});
    }
}

bool JunkLocations::matchesFilePattern(const QString& fileName)
{
    const QString ext = extensionOf(fileName);
    // "old-logs-2.txt" passes, while "Logs.txt" and "logs.txt.bak" do not. The "watchdog" folder
    // has no extension, so it is not picked in addition to its entries.
    return (fileName.contains(QLatin1String("logs")) && ext == QLatin1String("txt")) ||
           (fileName.contains(QLatin1String("watchdog")) && ext == QLatin1String("json"));
}

void JunkLocations::addMinecraftCacheFilesWithPath(const QString& minecraftFolder, QList<JunkLocation>& array)
{
    for (const char* sub : {"logs/", "crash-reports/", "webcache/", "webcache2/"})
        getSubPathFilesWithPath(minecraftFolder + QLatin1String(sub), array);
}

void JunkLocations::getMinecraftLogFiles(const QString& minecraftFolder, QList<JunkLocation>& array)
{
    QList<QByteArray> names;
    if (!listOrLog(minecraftFolder, &names))
        return;
    const QByteArray folder = QFile::encodeName(minecraftFolder);
    for (const QByteArray& name : names) {
        if (name.endsWith(".log"))
            array.append({join(folder, name), JunkLocation::Item});
    }
}

void JunkLocations::addLunarclientCacheFilesWithPath(const QString& lunarFolder, QList<JunkLocation>& array)
{
    for (const char* sub : {"game-cache/", "launcher-cache/", "logs/"})
        getSubPathFilesWithPath(lunarFolder + QLatin1String(sub), array);
}

void JunkLocations::getLunarclientSubPtathLog(const QString& lunarFolder, QList<JunkLocation>& array)
{
    const QString offline = lunarFolder + QStringLiteral("offline/");
    QList<QByteArray> names;
    if (!listOrLog(offline, &names))
        return;
    const QByteArray folder = QFile::encodeName(offline);
    for (const QByteArray& name : names) {
        const QByteArray version = join(folder, name);
        // Plain files and links among the versions are passed over; only a folder that really sits
        // in offline can supply a "Log".
        if (!isRealFolder(version))
            continue;
        // The scanner reaches "Log" from the offline folder without following a link.
        const QByteArray log = version + "/Log";
        // folder keeps its trailing slash, so for "/l/offline/" the anchor is 11 and "1.8/Log" is
        // the part reached without links.
        if (exists(log))
            array.append({log, JunkLocation::Folder, folder.size()});
    }
}

bool JunkLocations::listFolder(const QByteArray& path, QList<QByteArray>* names)
{
    if (path.isEmpty())
        return false;
    return listFolderAt(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), names);
}

bool JunkLocations::listFolderAt(int dirFd, QList<QByteArray>* names)
{
    if (dirFd < 0)
        return false;
    // On success the stream owns the descriptor and closedir releases it; on failure it is still
    // ours and must be closed by hand.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be zero before each call.
    errno = 0;
    while (const dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        names->append(QByteArray(n));
        errno = 0; // only readdir's own failure counts
    }
    // Read before closedir, which may change errno. On false, the names read so far stay in the
    // list.
    const bool ok = errno == 0;
    closedir(dir);
    return ok;
}

int JunkLocations::openFolderBelow(const QByteArray& anchor, const QByteArray& relative)
{
    if (anchor.isEmpty())
        return -1;
    int fd = ::open(anchor.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The anchor was opened with links followed; each part is then opened relative to its parent's
    // descriptor, where a link makes the open fail. Empty parts are skipped, so "a//b/" opens a,
    // then b, and an empty relative returns the anchor itself. After a failure the remaining parts
    // are skipped and -1 comes back.
    for (const QByteArray& part : relative.split('/')) {
        if (fd < 0 || part.isEmpty())
            continue;
        const int next =
            part == "." || part == ".."
                ? -1
                : ::openat(fd, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    return fd;
}

QByteArray JunkLocations::join(const QByteArray& folder, const QByteArray& name)
{
    if (folder.endsWith('/'))
        return folder + name;
    return folder + '/' + name;
}

bool JunkLocations::exists(const QByteArray& path)
{
    struct stat st;
    // A dangling link counts as existing. A path whose parent cannot be searched counts as
    // missing, so listOrLog stays quiet about it.
    return !path.isEmpty() && lstat(path.constData(), &st) == 0;
}

} // namespace platform

/*
 * Gathers the places that count as junk on a Mac, one method per category, and puts them into the
 * caller's array through adding helpers. Two kinds of path flow through here: those built on
 * home(), which is already below the system root, and absolute Mac literals, which pass through
 * resolve() once. Mixing the two up would prefix the root twice or not at all. Sandboxed
 * applications are handled apart: addContainerCaches walks their container folders itself and
 * appends finished records. Paths are fetched from current() on each call, so this class keeps no
 * copy of them.
 */
#include "platform/macos/MacJunkLocations.h"

#include "platform/Platform.h"
#include "platform/macos/GetXcodeJunks.h"
#include "platform/macos/TCDiskVolums.h"

#include <QFile>

#include <unistd.h>

namespace platform {
QString MacJunkLocations::home() const
{
    return current().paths().homePath();
}

QString MacJunkLocations::resolve(const QString& macPath) const
{
    return current().paths().resolve(macPath);
}

void MacJunkLocations::mailAttachments(QList<JunkLocation>& array) const
{
    addFolder(home() + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads"),
              array);
}

void MacJunkLocations::systemJunk(QList<JunkLocation>& array) const
{
    addFolderOnce(home() + QStringLiteral("/Library/Logs"), array);
    addFolder(resolve(QStringLiteral("/System/Library/Caches/")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/private/var/folders/bh/")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/private/var/log/asl/")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/Library/Logs/DiagnosticReports/")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/Library/Logs/CreativeCloud/")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/Library/Logs/Adobe/")), array);
    addFile(resolve(QStringLiteral("/Library/Logs/adobegc.log")), array);
    getSubPathFilesWithPath(home() + QStringLiteral("/Library/Logs/CoreSimulator/"), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/private/var/log")), array);
    getSubPathFilesWithPath(resolve(QStringLiteral("/private/var/db/diagnostic")), array);
    addFolderOnce(resolve(QStringLiteral("/Library")) + QStringLiteral("/Logs"), array);
    addFolderOnce(resolve(QStringLiteral("/Library/Caches")) + QStringLiteral("/Logs"), array);
}

void MacJunkLocations::applicationJunk(QList<JunkLocation>& array) const
{
    const QString h = home();
    getSubPathFilesWithPath(h + QStringLiteral("/Library/Caches"), array);
    addFolder(h + QStringLiteral("/Library/Caches"), array);
    addContainerCaches(array);
    getSubPathFilesWithPath(h + QStringLiteral("/Library/Logs/JetBrains/"), array);
    getSubPathFilesWithPath(h + QStringLiteral("/Library/Application Support/Adobe/CommonMedia Cache Files/"),
                            array);
    getSubPathFilesWithPath(
        h + QStringLiteral("/Library/Application Support/Google/Chrome/Default/Application Cache/"), array);
    getSubPathFilesWithPath(h + QStringLiteral("/Music/iTunes/iTunes Media/Mobile Applications/"), array);
    getSubPathFilesWithPath(h + QStringLiteral("/Library/Application Support/MobileSync/Backup/"), array);
    // Starts with the home folder, so the folders built on it must not go through resolve() again.
    const QString support = h + QStringLiteral("/Library/Application Support/");
    addApplicationCaches({h + QStringLiteral("/Dropbox/.dropbox.cache/"), support + QStringLiteral("Steam/"),
                          support + QStringLiteral("Microsoft/Teams/"),
                          support + QStringLiteral("minecraft/"), h + QStringLiteral("/.lunarclient/")},
                         array);
}

// Each sandboxed application's cache folders: every entry of Data/Library/Caches of every container.
void MacJunkLocations::addContainerCaches(QList<JunkLocation>& array) const
{
    // From here on the paths are file-name bytes, which is also the unit of the length stored with
    // each entry below.
    const QByteArray containers = QFile::encodeName(home() + QStringLiteral("/Library/Containers"));
    QList<QByteArray> apps;
    listFolder(containers, &apps);
    for (const QByteArray& app : apps) {
        // Everything below the containers folder is the application's to arrange: reached
        // without following a link, so a link there is junk only as the link itself.
        const QByteArray relative = app + "/Data/Library/Caches";
        // Declared inside the loop so that one application's entries are not attributed to the
        // next one.
        QList<QByteArray> entries;
        listFolderAt(openFolderBelow(containers, relative), &entries);
        // The third value stored is the byte length of the containers folder, marking where the
        // part arranged by the applications begins. For "/Users/u/Library/Containers" it is 27,
        // and what follows is "/<app>/Data/Library/Caches/<entry>".
        const QByteArray caches = join(containers, relative);
        for (const QByteArray& e : entries)
            array.append({join(caches, e), JunkLocation::Folder, containers.size()});
    }
}

void MacJunkLocations::trashPaths(QList<JunkLocation>& array) const
{
    const QString uid = QString::number(getuid());
    for (const QString& root : TCDiskVolums::allDiskVolums(current().paths())) {
        // The test sees the volume root before the system root is put in front of it:
        // "/Volumes/Disk" passes and "/" does not. For user id 501 the folder added is
        // "/Volumes/Disk/.Trashes/501", resolved.
        if (root.startsWith(QLatin1String("/Volumes")))
            addFolder(resolve(root + QStringLiteral("/.Trashes/") + uid), array);
    }
    addFolder(home() + QStringLiteral("/.Trash"), array);
    addFolder(
        resolve(
            QStringLiteral("/Users/%1/Library/Mobile Documents/.Trash").arg(current().system().userName())),
        array);
}

void MacJunkLocations::cleanerxCode(QList<JunkLocation>& array) const
{
    // The lookup is given paths() itself, and the folders it returns are added without another
    // resolve().
    for (const QString& folder :
         GetXcodeJunks::getXcodeJunks(current().paths(), current().system().userName()))
        addFolder(folder, array);
}

} // namespace platform

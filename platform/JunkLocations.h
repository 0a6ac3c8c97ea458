#pragma once
// Where junk lives: the location list of each of the five junk categories, built afresh on every
// call. Each flavour has its own table (macos/: the Mac places below the system root; linux/: the
// Linux equivalents). The helpers below do the file-system part the rules share. Stateless; safe
// to call from any thread.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

struct JunkLocation {
    enum Kind {
        Folder, // every entry of the folder is an item
        Item,   // an entry a rule picked from a folder: an item unless its name is skipped
        File,   // a file a rule names: an item of its own
    };
    QByteArray path; // exact bytes of the absolute path
    Kind kind = Folder;
    // How many leading bytes of path name a place of the table, reached as the system resolves it
    // (a cache folder the user moved elsewhere through a link is still found). The components
    // after it were picked from listings: they are reached without following a link, and a
    // picked folder that is a link is an item only as the link itself. -1: the path of a folder
    // location, or the folder of an item or file, is a place of the table.
    qsizetype anchor = -1;

    bool operator==(const JunkLocation&) const = default;
};

class JunkLocations {
public:
    virtual ~JunkLocations() = default;

    // Appends the locations of category index (0..4) in table order; any other index adds nothing.
    // By default one category operation below per index.
    virtual void folderPath(int index, QList<JunkLocation>& array) const;

    // Kind "folder": the text is a location.
    static void addFolder(const QString& path, QList<JunkLocation>& array);
    // Kind "folder", added only if the same text is not yet in the list.
    static void addFolderOnce(const QString& path, QList<JunkLocation>& array);
    // Kind "entries of": each entry of the folder by its full path. Nothing when the path is not a
    // folder that can be listed.
    static void getSubPathFilesWithPath(const QString& path, QList<JunkLocation>& array);
    // Kind "entries of" for a folder found below a listed folder (an application's folder in a
    // list of them): the components of relative are reached from listed without following links.
    static void getSubPathFilesBelow(const QByteArray& listed, const QByteArray& relative,
                                     QList<JunkLocation>& array);
    // Kind "file": the file as an item of its own; nothing when nothing is there (links count).
    static void addFile(const QString& path, QList<JunkLocation>& array);

    // The application rules both tables end with, in this order, each application's folder given
    // with a trailing "/": Dropbox's cache, Steam, Microsoft Teams, Minecraft, Lunar Client.
    struct ApplicationFolders {
        QString dropboxCache, steam, teams, minecraft, lunarclient;
    };
    static void addApplicationCaches(const ApplicationFolders& folders, QList<JunkLocation>& array);

    // Per-application rules; each takes the application's own folder (ending with "/").
    // Steam: its download, shader, log and application caches.
    static void addSteamCacheFilesWithPath(const QString& steamFolder, QList<JunkLocation>& array);
    // Microsoft Teams: its browser caches, then its log files (matchesFilePattern).
    static void addTeamsCacheFilesWithPath(const QString& teamsFolder, QList<JunkLocation>& array);
    // Name test of the Teams log files: "logs" in a ".txt" name or "watchdog" in a ".json" name
    // (case-sensitive).
    static bool matchesFilePattern(const QString& fileName);
    // Minecraft: logs, crash reports and web caches; then its "*.log" files (a folder that exists
    // but cannot be read logs "Error reading directory: %@").
    static void addMinecraftCacheFilesWithPath(const QString& minecraftFolder, QList<JunkLocation>& array);
    static void getMinecraftLogFiles(const QString& minecraftFolder, QList<JunkLocation>& array);
    // Lunar Client: game, launcher and log caches; then the "Log" folder of each offline version.
    static void addLunarclientCacheFilesWithPath(const QString& lunarFolder, QList<JunkLocation>& array);
    static void getLunarclientSubPtathLog(const QString& lunarFolder, QList<JunkLocation>& array);

    // The entry names of a folder as exact bytes, in listing order, without "." and "..".
    // False when the folder cannot be opened or read.
    static bool listFolder(const QByteArray& path, QList<QByteArray>* names);
    // The same for an open folder, whose descriptor it takes over and closes.
    static bool listFolderAt(int dirFd, QList<QByteArray>* names);
    // Opens the folder at anchor and then each component of relative without following a link
    // (a "." or ".." component fails). A descriptor to close, or -1.
    static int openFolderBelow(const QByteArray& anchor, const QByteArray& relative);
    // Joins a folder and an entry name with exactly one "/".
    static QByteArray join(const QByteArray& folder, const QByteArray& name);
    static bool exists(const QByteArray& path);

protected:
    // The table of each category; a category a flavour lacks stays empty.
    virtual void systemJunk(QList<JunkLocation>&) const {}
    virtual void applicationJunk(QList<JunkLocation>&) const {}
    virtual void mailAttachments(QList<JunkLocation>&) const {}
    virtual void trashPaths(QList<JunkLocation>&) const {}
    virtual void cleanerxCode(QList<JunkLocation>&) const {}
};

} // namespace platform

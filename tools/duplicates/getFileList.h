#pragma once
// The walk of a duplicate search: every regular file under a folder larger than a size limit,
// and, separately, the application bundles found on the way (their contents are compared as
// whole bundles, never as loose files).
//
// Runs on the search worker, which lists folders together with helper threads (several folders
// at once); the lists come out in the order of one depth-first walk all the same. stopSearch()
// and currentPath() may be called from any thread.
// Links below the top level are never followed; a link directly inside the root is. Folders are
// opened relative to their open parent, so no path is too long to reach. Each candidate carries
// its device and inode (from the one attributes read it needs anyway).

#include "tools/duplicates/fileAttrbItem.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QSet>

#include <QString>
#include <sys/stat.h>

#include <atomic>
#include <memory>

class getFileList {
public:
    using FileList = QList<std::shared_ptr<fileAttrbItem>>;

    // Appends the candidates (walk order) and the bundle paths; false when the root cannot be listed.
    bool getListAtPath(const QByteArray& root, FileList& fileArray, QList<QByteArray>& directoryArray,
                       uint64_t limittedSize);
    bool getListAtPath(const QString& root, FileList& fileArray, QList<QByteArray>& directoryArray,
                       uint64_t limittedSize)
    {
        return getListAtPath(DupPath::encode(root), fileArray, directoryArray, limittedSize);
    }

    void stopSearch() { m_bStopSearch = true; }
    // Threads listing folders at once; 0 = one per core.
    void setThreadCount(int count) { m_threadCount = count; }

    bool m_bSearchHiddenFile = false;
    bool m_bSearchSystemDirectory = false;

    // The folder being listed, as a copy the caller owns.
    QString currentPath() const;

    // Any component starting with "." (relative paths: only the part below the searched folder).
    static bool IsHiddenFile(const QByteArray& path);
    // A direct entry of "/" named Library, Developer, System, Volumes, bin or sbin (any case).
    static bool IsSystemDirectory(const QByteArray& path);
    // Whether path lies inside (or is) an application bundle; adds the bundle to outArray once,
    // when pathSize is above the limit.
    bool getAppDirectory(const QByteArray& path, QList<QByteArray>& outArray, uint64_t pathSize,
                         uint64_t limitSize);
    // Length of the path of the bundle path lies in (its first component with the extension
    // "app" in any case), or -1 when it lies in none.
    static qsizetype bundleLength(const QByteArray& path);

private:
    struct Walk;
    struct Folder;
    struct Listing;
    // Lists one folder (a task of the walk): its entries go to its Folder in listing order, its
    // subfolders become further tasks.
    void getSubpathsOfDirectoryAtPath(Walk& walk, Listing& task);
    // Candidates and bundles of a listed tree, depth first, into the output lists.
    void collect(Walk& walk, Folder& folder);
    // `known`: the entry's own attributes when the caller has read them already (one status call
    // per entry is all the walk makes).
    void examine(Walk& walk, Folder& into, int dirFd, const char* name, const QByteArray& path, bool isDirectory,
                 const struct stat* known = nullptr);
    // Whether the bundle is known to hold an item above the limit (then its items need no status call).
    bool bundleNoted(const QByteArray& path, qsizetype length);
    // Adds the bundle (the first `length` bytes of path) once, when pathSize is above the limit.
    void noteBundle(const QByteArray& path, qsizetype length, QList<QByteArray>& outArray, uint64_t pathSize,
                    uint64_t limitSize);
    void setCurrentPath(const QByteArray& path);

    std::atomic<bool> m_bStopSearch{false};
    int m_threadCount = 0;
    mutable QMutex m_pathMutex;
    QByteArray m_CurrentPath;
    QSet<QByteArray> m_bundlesSeen; // of the output list
    QMutex m_notedMutex;
    QSet<QByteArray> m_bundlesNoted; // seen by any listing thread so far
};

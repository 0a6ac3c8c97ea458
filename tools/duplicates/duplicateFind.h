#pragma once
// One duplicate search: the walk, the bundle phase, then the file phase, with progress.
//
// The file phase finds exactly the groups (and their order) of comparing each file, in walk
// order, with every later file of its size (a file reached by several paths counted once, by its
// first path): a group is a set of files of one size with equal
// first-kilobyte and whole-content digests, listed as its later members in walk order followed by
// its earliest member; groups come in the walk order of their earliest member. Sizes are grouped
// in a hash map, and the digests of same-size files are computed in parallel, each file read at
// most once per digest.
//
// The bundle phase runs beside the file phase's first questions (they read different files).
// searchDuplicateFileAtPath() runs on one worker thread; getProgress(), getCurrentSearchPath()
// and stopSearch() may be called from any thread meanwhile. Results are read after it returned.

#include "tools/duplicates/FindDuplicateApp.h"
#include "tools/duplicates/getFileList.h"

#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>

class duplicateFind {
public:
    using FileList = getFileList::FileList;
    using AppGroup = FindDuplicateApp::AppGroup;

    void setSearchOption(bool hidden, bool system);
    // Does nothing unless path is an existing folder.
    bool searchDuplicateFileAtPath(const QByteArray& path, uint64_t limittedSize);

    int getProgress() const;
    QString getCurrentSearchPath() const;
    void stopSearch();

    void getAllDuplicateFile(FileList& out) const { out.append(m_newFileArray); }
    void getAllAppDuplicateDir(QList<AppGroup>& out) const { out.append(m_allAppArray); }
    void findNewDuplicateFile(FileList& out, qsizetype fromIndex) const;
    void getNewAppDuplicateDir(QList<AppGroup>& out, qsizetype fromIndex) const;

    // Worker threads of the file phase; 0 = one per core.
    void setThreadCount(int count) { m_threadCount = count; }
    // Called on a worker with each file's path just before it is opened for a digest (tests change
    // files at known points through it). Set it before the search starts.
    void setReadHook(std::function<void(const QByteArray& path)> hook) { m_readHook = std::move(hook); }

private:
    bool _searchDuplicateFile();
    void getDuplicateApp(const QList<QByteArray>& bundles);
    // Keeps the first path (in walk order) of every file; later paths of the same file go.
    static void dropSecondPathsOfOneFile(FileList& files);
    // beforeWholeFiles: called between the first questions and the whole-content reads.
    bool runFilePhase(const std::function<void()>& beforeWholeFiles);
    void setCurrent(const QByteArray& path);

    QByteArray m_path;
    FileList m_allFileArray;
    QList<AppGroup> m_allAppArray;
    FileList m_newFileArray;
    qsizetype m_allFileCount = 0;
    std::atomic<int> m_iProgress{0};
    std::atomic<int> m_iAppProgress{0};
    uint64_t m_limittedSize = 0;
    QList<QByteArray> DirectoryArray;
    std::atomic<bool> m_Stop{false};
    bool m_bSearchHiddenFile = true;
    bool m_bSearchSystemDirectory = true;
    int m_threadCount = 0;
    std::function<void(const QByteArray& path)> m_readHook;

    // The phase objects exist only while their phase runs; the mutex guards them for the readers.
    mutable QMutex m_phaseMutex;
    std::unique_ptr<getFileList> m_fileList;
    std::unique_ptr<FindDuplicateApp> m_findDuplicateApp;
    QByteArray m_CurrentSearchPath;
};

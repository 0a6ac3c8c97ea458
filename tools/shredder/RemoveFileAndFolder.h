#pragma once
// The erase engine: works through an erase list one entry at a time. Files are overwritten and
// removed by the srm resource executable, one child process per file; empty folders, application
// bundles, links and empty files are removed plainly. The engine's calls to its delegate all come
// on the thread that owns it (the UI thread); the walk that reaches the items runs on a thread of
// the engine's own, which waits for each srm child, so the UI never does.
//
// Every item is reached through the shared anchored walk (platform/SafeTree): from the folder
// holding the chosen record as named, then one component at a time without following links or
// crossing a mount point, names as exact bytes. An item that is not what the listing found by its
// turn (a folder swapped for a link, say) is left alone and fails. srm gets the folder holding the
// file as its working folder (the walk's own descriptor) and the file's exact name.
//
// A file whose data other names share is overwritten only through the last of its names, and only
// when every name lies in the erase list; otherwise the chosen name alone is removed and the entry
// says its data was kept. A new engine is made for every run; the caller owns it and the delegate
// must outlive it.

#include "tools/shredder/FileObj.h"

#include <QObject>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// What the engine tells its owner, all on the owner's thread. Every call has an empty default.
class RemoveFileAndFolderDelegate {
public:
    virtual ~RemoveFileAndFolderDelegate() = default;
    // The entry at path is about to be erased; percent of the list done so far.
    virtual void removeProgress(float percent, const QString& path)
    {
        Q_UNUSED(percent)
        Q_UNUSED(path)
    }
    // Within the file srm is overwriting: bytes done of the current pass (1-based) of passes.
    virtual void erasePassProgress(int pass, int passes, quint64 done, quint64 total)
    {
        Q_UNUSED(pass)
        Q_UNUSED(passes)
        Q_UNUSED(done)
        Q_UNUSED(total)
    }
    // An entry failed.
    virtual void haveFailEraser() {}
    // Once, at the end: every processed entry in order.
    virtual void removeObjEnd(const FileObjList& processed) { Q_UNUSED(processed) }
};

class RemoveFileAndFolder : public QObject {
    Q_OBJECT
public:
    explicit RemoveFileAndFolder(QObject* parent = nullptr);
    // Stops a running srm child and waits for the engine's thread.
    ~RemoveFileAndFolder() override;

    // Folders (except application bundles) come after everything inside them, each checked
    // record in list order. The walk neither follows links nor enters mount points (a mount
    // point inside is listed, to be left alone); names are kept as bytes.
    static FileObjList eraseListFor(const FileObjList& records);

    // After a run: each checked record gets its final state from what is on the disk and what
    // happened to the entries listed from it — "Erased", "Failed", "Partly erased", "Only the
    // link was removed" or "Only this name was removed: other names use its data" or "Removed: other
    // names keep some of its data". Returns the
    // checked records.
    static FileObjList checkErased(const FileObjList& records, const FileObjList& processed = {});
    static bool isErased(const FileObjPtr& record) { return record->failStr == QLatin1String("Erased"); }
    // Whether the final state says nothing is left at the record's path.
    static bool isRemoved(const FileObjPtr& record);

    void setDelegate(RemoveFileAndFolderDelegate* delegate) { m_delegate = delegate; }
    RemoveFileAndFolderDelegate* delegate() const { return m_delegate; }
    const FileObjList& allFilesArr() const { return m_allFilesArr; }
    // A pass count for this run instead of the stored one (0: the stored one).
    void setEraserTimes(int passes) { m_passes = passes; }
    // Tests: called on the engine's thread just before an entry is acted on.
    void setEntryHook(std::function<void(const FileObj&)> hook) { m_entryHook = std::move(hook); }

    // Starts working through the list.
    void benginToTraskWithArr(const FileObjList& arr);
    // Requests a stop: the running srm child is terminated and nothing after it is touched.
    void isCancel();
    bool isRunning() const { return m_running; }

    // The stored pass count, 1 when missing or not positive.
    static int getEraserTimes();
    // Whether the item can be written; an owner without write access gets mode 0600 first.
    // A path that does not exist counts as permitted.
    static bool checkPermissions(const QString& path);

private:
    class Worker;
    friend class Worker;

    // From the engine's thread, queued to the owner's.
    void postProgress(qsizetype index, const FileObjPtr& entry);
    void postPassProgress(int pass, int passes, quint64 done, quint64 total);
    void postResult(const FileObjPtr& entry, bool success, const QString& note, bool dataKept);
    void postEnd();
    void finishRun();
    // Sends SIGTERM to the running srm child, if any.
    void terminateChild();

    RemoveFileAndFolderDelegate* m_delegate = nullptr;
    FileObjList m_allFilesArr;
    FileObjList m_deleteErrorArr;
    std::function<void(const FileObj&)> m_entryHook;
    int m_passes = 0;
    bool m_running = false;
    std::atomic<bool> m_isCancel{false};
    std::thread m_thread;
    std::mutex m_childMutex;
    pid_t m_child = 0; // under m_childMutex; 0 when none runs
};

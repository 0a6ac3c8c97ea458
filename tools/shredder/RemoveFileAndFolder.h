#pragma once
// The erase engine: works through an erase list one entry at a time on the UI thread. Files are
// overwritten and removed by the srm resource executable, run as a child process; the engine
// moves on when that child ends and never waits for it. Empty folders, application bundles and
// empty files are removed plainly. A new engine is made for every run; the caller owns it and
// the delegate must outlive it. Symbolic links are never followed.

#include "tools/shredder/FileObj.h"

#include <QObject>

class QProcess;

// What the engine tells its owner, all on the UI thread. Every call has an empty default.
class RemoveFileAndFolderDelegate {
public:
    virtual ~RemoveFileAndFolderDelegate() = default;
    // The entry at path is about to be erased; percent of the list done so far.
    virtual void removeProgress(float percent, const QString& path)
    {
        Q_UNUSED(percent)
        Q_UNUSED(path)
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
    // Stops a running srm child.
    ~RemoveFileAndFolder() override;

    // Folders (except application bundles) come after everything inside them, each checked
    // record in list order; folder contents in name order.
    static FileObjList eraseListFor(const FileObjList& records);

    // After a run: each checked record becomes "Erased" when nothing is left at its path, else
    // "Failed". Returns the checked records.
    static FileObjList checkErased(const FileObjList& records);

    void setDelegate(RemoveFileAndFolderDelegate* delegate) { m_delegate = delegate; }
    RemoveFileAndFolderDelegate* delegate() const { return m_delegate; }
    const FileObjList& allFilesArr() const { return m_allFilesArr; }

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
    void runTaskWithPath();
    void startSrm(const FileObjPtr& entry);
    void srmEnded(bool launched);
    void doneErasing();
    void nextEntryLater();
    void fail(const FileObjPtr& entry);

    RemoveFileAndFolderDelegate* m_delegate = nullptr;
    QProcess* m_pEraser = nullptr;
    QString m_filePathStr;
    FileObjList m_allFilesArr;
    FileObjList m_deleteErrorArr;
    bool m_isCancel = false;
    bool m_running = false;
    qsizetype m_idx = 0;
};

#pragma once
// The logic behind the large-file browser: starting and stopping the size scan, check marks that
// propagate down (into expanded rows only) and up, the select-all state, and removal of the checked
// items on a background thread.
//
// Lives on the UI thread; every operation is called there. The removal thread never changes the
// tree: each report and each node taken out of the tree runs on the UI thread while it waits.
// Tree changes are announced by the signals, so a model can follow them.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class EumeRoot;
class FileNode;
class RootNodeArr;

// What the screen is told. Every call comes on the UI thread.
class ControllerDelegate {
public:
    virtual ~ControllerDelegate() = default;
    virtual void reloadTreeList() {}
    // state 0 none, 1 all, 2 some of the top-level rows checked; count: rows in state 1.
    virtual void changeSelectAllButtonState(int state, int count)
    {
        Q_UNUSED(state);
        Q_UNUSED(count);
    }
    // Removal progress; 100 ends the removal.
    virtual void changeProgressWithPoint(int percent, const QString& path)
    {
        Q_UNUSED(percent);
        Q_UNUSED(path);
    }
};

class Controller : public QObject {
    Q_OBJECT
public:
    // The application's instance.
    static Controller& getController();
    explicit Controller(QObject* parent = nullptr);
    ~Controller() override;

    void setDelegate(ControllerDelegate* delegate) { m_aDelegate = delegate; }
    ControllerDelegate* delegate() const { return m_aDelegate; }
    RootNodeArr* aRootArr() const { return m_aRootArr; }
    EumeRoot* eumeRoot() const { return m_eumeRoot.get(); }
    // Worker threads and hand-over interval of later scans (0: the defaults).
    void setScanThreads(int threads) { m_scanThreads = threads; }
    void setHandOverInterval(int ms) { m_handOverInterval = ms; }
    // Called by the walk of later scans before each entry (to hold a scan at a known point).
    void setEntryHook(std::function<void(const QByteArray& name)> hook) { m_entryHook = std::move(hook); }

    // Scan. A folder is worth scanning when its listing has at least one entry.
    static bool folderHasEntries(const QString& path);
    void eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QString& rootPath);
    float getProgress() const;
    bool isScanFinished() const;
    void stopScan();
    // Stops the scan and forgets what it had not yet handed over (before the list is emptied).
    void dropScan();

    // Check marks.
    void changeSelectWithNode(FileNode* node, int state);
    void changeChildrenFilNodeStateWithFileNode(FileNode* node, int state);
    void changeFatherNodeSelectStateWithFileNode(FileNode* node, int state);
    // A click on a row's check box: toggles it, pushes it down and up, recomputes select-all.
    void toggleNode(FileNode* node);
    // A row was expanded or collapsed.
    void setNodeExpanded(FileNode* node, bool expanded);
    void changeSelectAllButtonState();
    void selectAllFileNode(int state);
    void reloadTree();
    // Opens a file with its default application.
    void openFileWithFileNode(const FileNode* node);

    // Removal.
    struct Doomed {
        FileNode* node;
        QByteArray rootPath;
        QList<QByteArray> components;
        QString path;
    };
    // Collects the checked nodes of rootArr and removes them on a background thread. Protected
    // system folders and folders holding one are left out (and listed), as are malformed targets.
    // toTrash: they go to the trash instead (TrashPreference, read when the user confirmed).
    void deleteFilesWithDic(RootNodeArr* rootArr, bool toTrash = false);
    // Why rootPath/components... is no item a removal may touch: the root must be an absolute
    // path, the item lie below it, every component be one plain name. Empty when it may.
    static QString removalRefusal(const QByteArray& rootPath, const QList<QByteArray>& components);
    // Nodes in state 1 whole, nodes in state 2 descended into, in list order.
    static void deleteFilesWithDic(const FileNode* list, QList<FileNode*>& deleteArr);
    bool isRemoving() const { return m_removing; }
    // The last removal: items that left the disk and their sizes as scanned.
    qsizetype removedCount() const { return m_removedCount; }
    quint64 removedBytes() const { return m_removedBytes; }
    void stopRemove() { m_isStopRemove.store(true); }

signals:
    // Around every batch of scan changes.
    void aboutToChangeTree();
    void treeChanged();
    void scanFinished();
    // Around a node leaving the tree during removal.
    void nodeAboutToBeRemoved(FileNode* node);
    void nodeRemoved();
    void removeFinished();

private:
    void removeSelectFilesWithDic(QList<Doomed> doomed, bool toTrash);
    void takeOutOfTree(FileNode* node);
    void report(int percent, const QString& path);
    void runOnUiThread(const std::function<void()>& work);

    RootNodeArr* m_aRootArr = nullptr;
    std::unique_ptr<EumeRoot> m_eumeRoot;
    ControllerDelegate* m_aDelegate = nullptr;
    std::atomic<bool> m_isStopRemove{false};
    bool m_removing = false;
    qsizetype m_removedCount = 0;
    quint64 m_removedBytes = 0;
    int m_scanThreads = 0;
    int m_handOverInterval = 0;
    std::function<void(const QByteArray& name)> m_entryHook;
};

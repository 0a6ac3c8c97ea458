#pragma once
// One scan of a chosen folder: fills a RootNodeArr with a size tree, every level largest first,
// sizes growing live. The walk runs on worker threads (NodeTreeOperator); their changes are applied
// here, on the thread that owns the EumeRoot and the list, in batches: at most one batch of changes
// per hand-over interval, bracketed by aboutToChangeTree()/treeChanged() so a view can follow.
//
// Progress counts the chosen folder's direct entries whose whole subtree is done. Pause is the
// shared Progress flag; stop keeps what was scanned. Destroying a running scan stops it and drops
// what it had not yet handed over. Lives on, and is called from, the owner thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

#include "tools/largefiles/NodeTreeOperator.h"

class FileNode;
class RootNodeArr;

class EumeRoot : public QObject {
    Q_OBJECT
public:
    explicit EumeRoot(QObject* parent = nullptr);
    ~EumeRoot() override;

    // Worker threads of later scans; 0 picks one per processor (the default).
    void setThreadCount(int threads) { m_threadCount = threads; }
    static int defaultThreadCount();
    // Minimum time between two applied batches (0: apply as soon as the event loop runs).
    void setHandOverInterval(int ms) { m_interval = ms; }
    // Called by the walk before each entry of later scans (see NodeTreeOperator::EntryHook).
    void setEntryHook(NodeTreeOperator::EntryHook hook) { m_entryHook = std::move(hook); }

    // Empties rootArr and starts scanning rootPath into it; returns at once. rootArr must outlive
    // the scan or the EumeRoot must be destroyed (or stopped and dropped) first.
    void eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QString& rootPath);
    // The same for a path in raw bytes.
    void eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QByteArray& rootPath);

    // The same scan on the calling thread alone (no worker threads, no hand-over queue); returns
    // when it is done. For callers that only want the finished tree.
    void scanHere(RootNodeArr* rootArr, const QByteArray& rootPath);

    // eumeFileCount * 100 / allFileCount, 0 while allFileCount is 0.
    float getProgress() const;
    void stopScan();
    // Stops and forgets the scan's pending changes (before its list is emptied or deleted).
    void dropScan();

    bool isStopScan() const { return m_isStopScan; }
    bool isFinished() const { return m_finished; }
    qint32 allFileCount() const { return m_allFileCount; }
    qint32 eumeFileCount() const { return m_eumeFileCount; }
    NodeTreeOperator* treeOperator() const { return m_treeOperator.get(); }

    // Applies every change handed over so far.
    void applyPendingChanges();
    // Applies changes as they come until the walk has ended (for callers without an event loop).
    void waitForFinished();

signals:
    void aboutToChangeTree();
    void treeChanged();
    // The walk has ended and all its changes are applied.
    void finished();

private:
    // Prepares rootArr for a scan of path; false when there is nothing to walk (done already).
    bool prepare(RootNodeArr* rootArr, const QByteArray& path);
    void apply(NodeTreeOperator::HandOver& change, bool& ended);
    void changesPending();

    RootNodeArr* m_rootNodeArr = nullptr;
    std::shared_ptr<NodeTreeOperator> m_treeOperator;
    qint32 m_allFileCount = 0;
    qint32 m_eumeFileCount = 0;
    bool m_isStopScan = false;
    bool m_finished = true;
    int m_threadCount = 0;
    int m_interval = 0;
    NodeTreeOperator::EntryHook m_entryHook;
    QTimer m_applyTimer;
    QElapsedTimer m_sinceApply;
};

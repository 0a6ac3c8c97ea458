#pragma once
// The size walk of one scan. Worker threads list folders (one directory read per folder, the entry
// type from the listing, one fstatat per non-folder entry relative to the folder's descriptor, links
// never followed) and build detached nodes. They never touch the tree: each folder's nodes and file
// bytes go to the hand-over queue in batches, and the tree's owner applies them in order
// (takeHandOvers + applyHandOver), so the tree only ever changes on its owner's thread.
//
// Shared by the workers and the scan that started them (std::shared_ptr); outlives the scan when
// workers are still winding down. Every operation is safe from any thread except the apply
// operations, which belong to the tree's owner.

#include <QByteArray>

#include "base/TreeSize.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class FileNode;

class NodeTreeOperator {
public:
    // One change for the tree's owner.
    struct HandOver {
        FileNode* attachTo = nullptr; // a folder whose walk began: attach `attached` to `attachTo`
        FileNode* attached = nullptr;
        FileNode* father = nullptr;   // nodes to insert into father's children
        std::vector<FileNode*> nodes;
        quint64 bytes = 0;            // file bytes now known below father (added to it and above)
        quint64 diskBytes = 0;        // the same in allocated bytes
        int doneEntries = 0;          // direct entries of the chosen folder now complete
        int allEntries = -1;          // the number of direct entries, once listed
        bool finished = false;        // the walk has ended (completed or stopped)
    };

    // Called on the walking thread with each entry's name just before the walk looks at it (and
    // before it would wait out a pause). Lets a caller hold the walk at a known point.
    using EntryHook = std::function<void(const QByteArray& name)>;

    // threads: worker threads for the walk (at least one).
    explicit NodeTreeOperator(int threads, EntryHook entryHook = {});
    ~NodeTreeOperator();

    // Starts the workers on the folder root (whose name is the folder's absolute path). notify is
    // called from a worker whenever the queue becomes non-empty.
    static void start(const std::shared_ptr<NodeTreeOperator>& self, FileNode* root, std::function<void()> notify);

    // Walks on the calling thread alone, handing each change straight to apply (the caller owns the
    // tree); returns when the walk has ended.
    static void runHere(const std::shared_ptr<NodeTreeOperator>& self, FileNode* root,
                        std::function<void(HandOver&)> apply);

    // The data size of one item, its own size for a link; 0 on error. diskBytes, when given, gets
    // its allocated bytes.
    static quint64 getOneFileSizeWithPath(const QByteArray& path, quint64* diskBytes = nullptr);

    // Workers end before their next entry; what was handed over stays.
    void stopScan();
    bool isStopScan() const { return m_stop.load(std::memory_order_relaxed); }
    // Stops and drops every change not yet taken (the tree may be gone); notify is no longer called.
    void detach();

    // Owner side.
    std::deque<HandOver> takeHandOvers();
    // Blocks until a change is queued or the timeout passes.
    void waitForHandOver(int timeoutMs);
    // While the owner waits in waitForHandOver it needs no notification.
    void setNotifying(bool notifying);
    // Inserts the nodes and lets sizes grow up the chain, re-ordering every level they sit in.
    static void applyHandOver(HandOver& change);

    // The order rule: inserts node into father's ordered children.
    static void fileInsertFatherWithRootArr(FileNode* father, FileNode* node);
    // Sets a folder's running size and re-orders the list it sits in.
    static void sortFatherSizeWithRootFileNode(FileNode* node, quint64 totalSize);
    static void sortFatherSizeWithRootFileNode(FileNode* node, quint64 totalSize, quint64 totalDiskSize);

private:
    struct DirHandle;
    struct Job {
        std::shared_ptr<DirHandle> parent; // null for the chosen folder itself
        FileNode* father = nullptr;
        FileNode* node = nullptr;
        std::shared_ptr<std::atomic<int>> pending; // unfinished folders of this direct entry
    };

    void work();
    void getFileSizeWithPat(Job& job);
    void finishJob(Job& job);
    void pushJobs(std::vector<Job>& jobs);
    void handOver(HandOver&& change);
    static void destroyNodes(HandOver& change);

    const int m_threads;
    const EntryHook m_entryHook;
    std::atomic<bool> m_stop{false};
    QByteArray m_rootPath;

    std::mutex m_jobMutex;
    std::condition_variable m_jobReady;
    std::vector<Job> m_jobs; // a stack: depth first keeps few folders open
    int m_active = 0;
    int m_running = 0;

    // A file with several links adds its blocks below the first of its paths the walk reaches.
    std::mutex m_linksMutex;
    TreeSize::LinkedFiles m_links;

    std::mutex m_queueMutex;
    std::condition_variable m_queued;
    std::deque<HandOver> m_queue;
    std::function<void()> m_notify;
    std::function<void(HandOver&)> m_applyHere; // set when walking on the owner's thread
    bool m_detached = false;
    bool m_notifying = true;
};

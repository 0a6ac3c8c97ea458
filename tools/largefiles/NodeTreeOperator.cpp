/*
 * Walks a folder tree for its sizes with a shared stack of jobs, one job per folder. start() or
 * runHere() pushes the chosen folder, work() takes jobs off the stack, and getFileSizeWithPat()
 * reads one folder, hands over its files and pushes its subfolders as new jobs. Changes go through
 * handOver() to the queue, or straight to the callback of runHere(), and applyHandOver() puts them
 * into the tree. A folder is handed over before its subfolders become jobs, so a father is in the
 * tree before its children arrive. The job stack and the queue have separate mutexes.
 */
#include "tools/largefiles/NodeTreeOperator.h"

#include "base/DetachedThread.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/Progress.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Entries per hand-over of a large folder, so its rows appear while it is still being read.
constexpr size_t kBatch = 4096;

// Tests byte by byte and stops at the terminator, so "." and ".." match while ".a" and "..." do
// not.
bool isDots(const char* name) { return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)); }

} // namespace

// An open folder, kept open while jobs of its subfolders still have to open them relative to it.
struct NodeTreeOperator::DirHandle {
    // Takes over d: closedir() also closes the descriptor that fd() returns, so nobody else may
    // close it.
    explicit DirHandle(DIR* d) : dir(d) {}
    ~DirHandle() { closedir(dir); }
    int fd() const { return dirfd(dir); }
    DIR* dir;
};

NodeTreeOperator::NodeTreeOperator(int threads, EntryHook entryHook)
    : m_threads(threads < 1 ? 1 : threads), m_entryHook(std::move(entryHook))
{
}

NodeTreeOperator::~NodeTreeOperator()
{
    // Each worker holds a shared_ptr to this object, so none is running here and the queue needs
    // no lock. Changes nobody took still own their nodes.
    for (HandOver& change : m_queue)
        destroyNodes(change);
}

void NodeTreeOperator::start(const std::shared_ptr<NodeTreeOperator>& self, FileNode* root,
                             std::function<void()> notify)
{
    self->m_rootPath = root->nameBytes();
    self->m_notify = std::move(notify);
    Job first;
    first.node = root;
    self->m_jobs.push_back(std::move(first));
    // Set to the full count before the first thread starts. Counting threads as they start would
    // let a quick first worker bring it to zero and announce the end too early.
    self->m_running = self->m_threads;
    for (int i = 0; i < self->m_threads; ++i)
        startDetachedThread([self] { self->work(); });
}

void NodeTreeOperator::runHere(const std::shared_ptr<NodeTreeOperator>& self, FileNode* root,
                               std::function<void(HandOver&)> apply)
{
    self->m_rootPath = root->nameBytes();
    // With this set, handOver() bypasses the queue, so takeHandOvers() and waitForHandOver() have
    // nothing to deliver for such a walk.
    self->m_applyHere = std::move(apply);
    Job first;
    first.node = root;
    self->m_jobs.push_back(std::move(first));
    self->m_running = 1;
    self->work();
}

quint64 NodeTreeOperator::getOneFileSizeWithPath(const QByteArray& path, quint64* diskBytes)
{
    struct stat st;
    if (diskBytes)
        *diskBytes = 0;
    // A folder also gives 0, and *diskBytes has been zeroed by then, so the caller never reads a
    // stale value.
    if (path.isEmpty() || lstat(path.constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    if (diskBytes)
        *diskBytes = TreeSize::diskBytes(st);
    return quint64(st.st_size);
}

void NodeTreeOperator::stopScan()
{
    // The flag is set before the wake-up, so a worker sleeping in a pause sees it when it looks
    // again. Paused walks of other scans wake too, find their own flag clear and go on waiting.
    m_stop.store(true);
    Progress::shareInit().wake();
    std::lock_guard lock(m_jobMutex);
    m_jobReady.notify_all();
}

void NodeTreeOperator::detach()
{
    stopScan();
    std::deque<HandOver> dropped;
    {
        // Clearing m_notify under the mutex that handOver() holds while calling it means that no
        // notification is running or can start once this block is left.
        std::lock_guard lock(m_queueMutex);
        m_detached = true;
        m_notify = nullptr;
        dropped.swap(m_queue);
    }
    for (HandOver& change : dropped)
        destroyNodes(change);
}

std::deque<NodeTreeOperator::HandOver> NodeTreeOperator::takeHandOvers()
{
    std::deque<HandOver> taken;
    std::lock_guard lock(m_queueMutex);
    taken.swap(m_queue);
    return taken;
}

void NodeTreeOperator::waitForHandOver(int timeoutMs)
{
    std::unique_lock lock(m_queueMutex);
    // The condition is tested before sleeping, so a change that is already queued ends the wait at
    // once.
    m_queued.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !m_queue.empty(); });
}

void NodeTreeOperator::setNotifying(bool notifying)
{
    std::lock_guard lock(m_queueMutex);
    m_notifying = notifying;
}

void NodeTreeOperator::destroyNodes(HandOver& change)
{
    FileNode::destroy(change.attached);
    // Cleared along with the list, so a second call on the same change cannot destroy a node
    // twice.
    change.attached = nullptr;
    for (FileNode* node : change.nodes)
        FileNode::destroy(node);
    change.nodes.clear();
}

void NodeTreeOperator::handOver(HandOver&& change)
{
    if (m_applyHere) {
        m_applyHere(change);
        return;
    }
    std::lock_guard lock(m_queueMutex);
    // Workers may still be finishing a folder after detach(). Their nodes have no taker any more
    // and are destroyed here.
    if (m_detached) {
        destroyNodes(change);
        return;
    }
    const bool wasEmpty = m_queue.empty();
    m_queue.push_back(std::move(change));
    // Three changes queued before the owner comes cause one notification, because takeHandOvers()
    // empties the queue in one go. A change that arrives while m_notifying is false is not
    // announced later, so the owner has to take the queue once after switching back. m_notify runs
    // with m_queueMutex held and must not call anything here that locks it.
    if (wasEmpty) {
        m_queued.notify_all();
        if (m_notify && m_notifying)
            m_notify();
    }
}

void NodeTreeOperator::work()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobMutex);
            // An empty stack alone does not end the walk, since a busy worker may still push
            // subfolders. It is over when the stack is empty and no job is in hand.
            m_jobReady.wait(lock, [this] { return !m_jobs.empty() || m_active == 0; });
            if (m_jobs.empty())
                break;
            job = std::move(m_jobs.back());
            m_jobs.pop_back();
            // Raised under the same lock as the pop, so no other worker can see an empty stack and
            // no active job while this one is in hand.
            ++m_active;
        }
        if (isStopScan()) {
            if (job.parent)
                FileNode::destroy(job.node); // never attached
        } else
            getFileSizeWithPat(job);
        finishJob(job);
        std::lock_guard lock(m_jobMutex);
        // The job has pushed its subfolders by now, so zero here with an empty stack is final, and
        // the sleeping workers are woken to leave.
        if (--m_active == 0 && m_jobs.empty())
            m_jobReady.notify_all();
    }
    bool last;
    {
        std::lock_guard lock(m_jobMutex);
        // Each worker has made its last hand-over before counting itself out, so the finished
        // change is queued behind all others.
        last = --m_running == 0;
    }
    if (last) {
        HandOver end;
        end.finished = true;
        handOver(std::move(end));
    }
}

void NodeTreeOperator::finishJob(Job& job)
{
    job.parent.reset();
    // Whoever brings the count to zero reports the direct entry as done. A direct folder with two
    // subfolders goes from 1 to 3, then down to 0 as the three jobs finish. After a stop nothing
    // is reported, as the entry may be incomplete.
    if (job.pending && job.pending->fetch_sub(1) == 1 && !isStopScan()) {
        HandOver done;
        done.doneEntries = 1;
        handOver(std::move(done));
    }
}

void NodeTreeOperator::pushJobs(std::vector<Job>& jobs)
{
    if (jobs.empty())
        return;
    std::lock_guard lock(m_jobMutex);
    // Reversed, so the stack hands them out in listing order.
    for (auto it = jobs.rbegin(); it != jobs.rend(); ++it)
        m_jobs.push_back(std::move(*it));
    jobs.clear();
    m_jobReady.notify_all();
}

void NodeTreeOperator::getFileSizeWithPat(Job& job)
{
    const bool isChosenFolder = !job.parent;
    int fd;
    if (isChosenFolder) {
        // The chosen folder may itself be reached through a link, so only here is O_NOFOLLOW taken
        // out.
        fd = ::open(m_rootPath.constData(), kDirFlags & ~O_NOFOLLOW);
    } else {
        fd = ::openat(job.parent->fd(), job.node->nameBytes().constData(), kDirFlags);
        // Released right after opening, so the parent's descriptor closes as soon as its last
        // waiting subfolder is open, not when that subfolder has been read.
        job.parent.reset();
    }
    HandOver batch;
    if (!isChosenFolder) {
        batch.attachTo = job.father;
        batch.attached = job.node;
    }
    if (fd < 0) {
        // Gone or replaced by something else since it was listed: skip it. Otherwise it is a folder
        // that cannot be listed, which contributes nothing.
        if (!isChosenFolder && (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)) {
            FileNode::destroy(job.node);
            batch.attached = nullptr;
        }
        if (isChosenFolder)
            batch.allEntries = 0;
        if (batch.attached || isChosenFolder)
            handOver(std::move(batch));
        return;
    }
    DIR* dir = fdopendir(fd);
    // fdopendir() takes over the descriptor only on success, so on failure it is closed by hand.
    if (!dir) {
        ::close(fd);
        if (batch.attached)
            handOver(std::move(batch));
        return;
    }
    auto handle = std::make_shared<DirHandle>(dir);
    const int dfd = handle->fd();
    Progress& pause = Progress::shareInit();
    std::vector<Job> folders;
    quint32 order = 0;
    batch.father = job.node;

    auto flush = [&] {
        // Counted before the jobs are pushed and before this job counts itself out. Otherwise a
        // fast worker could bring the count to zero with subfolders still to come.
        if (!isChosenFolder && job.pending)
            job.pending->fetch_add(int(folders.size()));
        // The first flush of a subfolder passes because of attached, so an empty folder still
        // reaches the tree. An empty chosen folder passes because allEntries is 0, not -1.
        if (batch.attached || !batch.nodes.empty() || batch.doneEntries || batch.allEntries >= 0)
            handOver(std::move(batch));
        // A fresh batch is needed because moving leaves the plain pointers and numbers in place,
        // and the folder would be attached and its bytes counted again.
        batch = HandOver();
        batch.father = job.node;
        pushJobs(folders);
    };

    // The chosen folder is listed whole first: its entry count is the progress total.
    struct Entry {
        QByteArray name;
        unsigned char type;
    };
    std::vector<Entry> direct;
    if (isChosenFolder) {
        while (const dirent* e = readdir(dir))
            if (!isDots(e->d_name))
                direct.push_back({QByteArray(e->d_name), e->d_type});
        batch.allEntries = int(direct.size());
    }
    size_t next = 0;
    for (;;) {
        const char* name;
        unsigned char type;
        size_t nameLength;
        if (isChosenFolder) {
            if (next == direct.size())
                break;
            // Points into direct, which stays unchanged during the loop. In the other branch the
            // name lives in the dirent, which holds only until the next readdir().
            name = direct[next].name.constData();
            nameLength = size_t(direct[next].name.size());
            type = direct[next].type;
            ++next;
        } else {
            const dirent* e = readdir(dir);
            if (!e)
                break;
            name = e->d_name;
            if (isDots(name))
                continue;
            nameLength = std::strlen(name);
            type = e->d_type;
        }
        // Leaving the loop still reaches the final flush: files already listed are handed over,
        // and work() destroys the nodes of the pushed folders.
        if (isStopScan())
            break;
        // The name is passed without copying, so a hook that keeps it beyond the call needs its
        // own copy.
        if (m_entryHook)
            m_entryHook(QByteArray::fromRawData(name, qsizetype(nameLength)));
        pause.isPause(&m_stop);
        if (isStopScan())
            break;
        // Some file systems report DT_UNKNOWN. Such an entry takes the fstatat() path below, which
        // decides whether it is a folder.
        bool isFolder = type == DT_DIR;
        quint64 size = 0;
        quint64 diskSize = 0;
        if (!isFolder) {
            struct stat st;
            if (fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                // Vanished meanwhile: nothing to list, but a direct entry is done all the same.
                if (isChosenFolder)
                    ++batch.doneEntries;
                continue;
            }
            isFolder = S_ISDIR(st.st_mode);
            if (!isFolder) {
                size = quint64(st.st_size);
                // Only files with several links need the shared m_links, so the others skip the
                // lock. The data size is still added for each path.
                if (st.st_nlink > 1) {
                    std::lock_guard lock(m_linksMutex);
                    diskSize = TreeSize::countedDiskBytes(st, m_links);
                } else {
                    diskSize = TreeSize::diskBytes(st);
                }
            }
        }
        FileNode* node = FileNode::create(name, nameLength, isFolder, order++);
        if (isFolder) {
            Job sub;
            sub.parent = handle;
            sub.father = job.node;
            sub.node = node;
            // Each direct folder gets a counter of its own, starting at 1 for itself, and
            // everything below it shares that counter.
            sub.pending = isChosenFolder ? std::make_shared<std::atomic<int>>(1) : job.pending;
            folders.push_back(std::move(sub));
        } else {
            node->setSizes(size, diskSize);
            batch.nodes.push_back(node);
            batch.bytes += size;
            batch.diskBytes += diskSize;
            if (isChosenFolder)
                ++batch.doneEntries;
        }
        if (batch.nodes.size() + folders.size() >= kBatch)
            flush();
    }
    flush();
}

void NodeTreeOperator::fileInsertFatherWithRootArr(FileNode* father, FileNode* node) { father->insertChild(node); }

void NodeTreeOperator::sortFatherSizeWithRootFileNode(FileNode* node, quint64 totalSize) { node->growTo(totalSize); }

void NodeTreeOperator::sortFatherSizeWithRootFileNode(FileNode* node, quint64 totalSize,
                                                      quint64 totalDiskSize)
{
    node->growTo(totalSize, totalDiskSize);
}

void NodeTreeOperator::applyHandOver(HandOver& change)
{
    // Attaching comes first, because the nodes and bytes of the same change may belong to this
    // folder, and the climb below needs its parent link to reach the root.
    if (change.attached)
        fileInsertFatherWithRootArr(change.attachTo, change.attached);
    if (!change.nodes.empty())
        change.father->insertChildren(change.nodes.data(), change.nodes.size());
    // The change holds increments: with 300 bytes, a father at 1000 becomes 1300 and its parent at
    // 5000 becomes 5300.
    if (change.bytes || change.diskBytes)
        for (FileNode* n = change.father; n; n = n->parentNode())
            sortFatherSizeWithRootFileNode(n, n->size() + change.bytes, n->diskSize() + change.diskBytes);
    // The tree owns the nodes now, so the change lets go of them.
    change.attached = nullptr;
    change.nodes.clear();
}

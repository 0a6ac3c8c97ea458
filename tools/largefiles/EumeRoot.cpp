/*
 * Runs one folder scan at a time and feeds its results into a tree on the owner thread. Both entry
 * points go through prepare(), which resets list and counters and settles paths that need no walk.
 * In a threaded scan, a notice from the walk is queued to changesPending(), which arms a
 * single-shot timer; the timeout takes all waiting hand-overs, and apply() merges each one and
 * updates the progress counts. scanHere() feeds apply() directly instead.
 */
#include "tools/largefiles/EumeRoot.h"

#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/NodeTreeOperator.h"
#include "tools/largefiles/RootNodeArr.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <sys/stat.h>
#include <thread>

EumeRoot::EumeRoot(QObject* parent) : QObject(parent)
{
    m_applyTimer.setSingleShot(true);
    connect(&m_applyTimer, &QTimer::timeout, this, &EumeRoot::applyPendingChanges);
}

EumeRoot::~EumeRoot() { dropScan(); }

int EumeRoot::defaultThreadCount()
{
    // Beyond a few threads a folder walk is bound by the file system, not the processors.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

void EumeRoot::eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QString& rootPath)
{
    eumeAllRootFileNodeWithRootArr(rootArr, QFile::encodeName(rootPath));
}

// When this returns false, both callers return at once: isFinished() is already true and
// finished() is not emitted.
bool EumeRoot::prepare(RootNodeArr* rootArr, const QByteArray& path)
{
    // Has to come before the assignments below, because dropScan() sets m_finished and may set
    // m_isStopScan.
    dropScan();
    m_rootNodeArr = rootArr;
    m_allFileCount = 0;
    m_eumeFileCount = 0;
    m_isStopScan = false;
    m_finished = false;
    // An invalid clock makes changesPending() wait 0 ms, so the first batch is not held back by
    // the interval.
    m_sinceApply.invalidate();

    // The chosen folder itself may be reached through a link (the user chose it); nothing inside is.
    struct stat st;
    if (path.isEmpty() || stat(path.constData(), &st) != 0) {
        rootArr->reset(path);
        m_finished = true;
        return false;
    }
    QByteArray rootPath = path;
    // "/data//" becomes "/data", while the size test keeps "/" itself.
    while (rootPath.size() > 1 && rootPath.endsWith('/'))
        rootPath.chop(1);
    if (!S_ISDIR(st.st_mode)) {
        // A single file: one top-level node in its folder.
        const qsizetype slash = rootPath.lastIndexOf('/');
        // For "/home/a.txt" the slash is at 5, giving folder "/home" and name "a.txt"; for
        // "/a.txt" it is at 0 and the folder is "/".
        rootArr->reset(slash > 0 ? rootPath.left(slash) : QByteArray("/"));
        const QByteArray name = rootPath.mid(slash + 1);
        FileNode* node = FileNode::create(name, false);
        quint64 diskSize = 0;
        const quint64 size = NodeTreeOperator::getOneFileSizeWithPath(rootPath, &diskSize);
        node->setSizes(size, diskSize);
        // Filled before the call returns, like an emptied list: no change to announce.
        NodeTreeOperator::fileInsertFatherWithRootArr(rootArr->root(), node);
        rootArr->root()->growTo(size, diskSize);
        m_allFileCount = m_eumeFileCount = 1;
        m_finished = true;
        return false;
    }
    rootArr->reset(rootPath);
    return true;
}

void EumeRoot::eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QByteArray& path)
{
    if (!prepare(rootArr, path))
        return;
    const int threads = m_threadCount > 0 ? m_threadCount : defaultThreadCount();
    m_treeOperator = std::make_shared<NodeTreeOperator>(threads, m_entryHook);
    QPointer<EumeRoot> self(this);
    NodeTreeOperator::start(m_treeOperator, rootArr->root(), [self] {
        // Queued, so changesPending() runs on this object's thread whichever thread the walk
        // notifies from.
        QMetaObject::invokeMethod(self, &EumeRoot::changesPending, Qt::QueuedConnection);
    });
}

void EumeRoot::scanHere(RootNodeArr* rootArr, const QByteArray& path)
{
    if (!prepare(rootArr, path))
        return;
    auto walk = std::make_shared<NodeTreeOperator>(1, m_entryHook);
    bool ended = false;
    // Changes are applied as the walk produces them, without aboutToChangeTree() or treeChanged();
    // a view on this list gets no bracket to follow.
    NodeTreeOperator::runHere(walk, rootArr->root(), [&](NodeTreeOperator::HandOver& change) { apply(change, ended); });
    m_finished = true;
    emit finished();
}

float EumeRoot::getProgress() const
{
    if (m_allFileCount <= 0)
        return 0.0f;
    return float(m_eumeFileCount) * 100.0f / float(m_allFileCount);
}

// The operator stays in place, so hand-overs made before the stop are still applied and the scan
// ends through applyPendingChanges().
void EumeRoot::stopScan()
{
    m_isStopScan = true;
    if (m_treeOperator)
        m_treeOperator->stopScan();
}

void EumeRoot::dropScan()
{
    m_applyTimer.stop();
    if (m_treeOperator) {
        m_isStopScan = true;
        // A changesPending() call may still be queued after this; it returns when it finds no
        // operator.
        m_treeOperator->detach();
        m_treeOperator.reset();
    }
    m_finished = true;
}

void EumeRoot::changesPending()
{
    if (!m_treeOperator || m_applyTimer.isActive())
        return;
    // With an interval of 200 ms and 50 ms elapsed the timer gets 150; after 300 ms the difference
    // is -100 and is raised to 0. Further notices are ignored while the timer runs, since one
    // timeout takes everything queued.
    const qint64 wait = m_sinceApply.isValid() ? m_interval - m_sinceApply.elapsed() : 0;
    m_applyTimer.start(int(std::max<qint64>(0, wait)));
}

void EumeRoot::applyPendingChanges()
{
    if (!m_treeOperator)
        return;
    std::deque<NodeTreeOperator::HandOver> changes = m_treeOperator->takeHandOvers();
    m_sinceApply.start();
    if (changes.empty())
        return;
    bool ended = false;
    emit aboutToChangeTree();
    for (NodeTreeOperator::HandOver& change : changes)
        apply(change, ended);
    emit treeChanged();
    if (ended) {
        // Cleared before the signal, so a slot that starts another scan from finished() does not
        // have its new operator or flags overwritten here.
        m_treeOperator.reset();
        m_finished = true;
        emit finished();
    }
}

void EumeRoot::apply(NodeTreeOperator::HandOver& change, bool& ended)
{
    NodeTreeOperator::applyHandOver(change);
    // doneEntries is an increment, whereas allEntries replaces the total, and a negative value
    // leaves the total as it was.
    m_eumeFileCount += change.doneEntries;
    if (change.allEntries >= 0)
        m_allFileCount = change.allEntries;
    ended = ended || change.finished;
}

void EumeRoot::waitForFinished()
{
    if (m_treeOperator)
        m_treeOperator->setNotifying(false);
    // applyPendingChanges() sets m_finished in the same pass that clears the operator, which is
    // what ends the loop.
    while (!m_finished) {
        m_treeOperator->waitForHandOver(100);
        applyPendingChanges();
    }
}

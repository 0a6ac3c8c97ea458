/*
 * Ties the file tree, the scanner and the removal worker together. A scan runs in a fresh EumeRoot
 * whose signals are passed on as this object's own. Check marks live in the nodes as 0, 1 or 2,
 * and they are what a removal collects. Removal first copies the checked targets on the UI thread,
 * then deletes them one by one on a detached thread, going back to the UI thread for each change
 * to the tree, the counters or the delegate.
 */
#include "tools/largefiles/Controller.h"

#include "base/DetachedThread.h"
#include "base/Log.h"
#include "base/ThreadHandOff.h"
#include "platform/Platform.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/ProtectedItems.h"
#include "tools/largefiles/RootNodeArr.h"
#include "tools/largefiles/TreeItemRemoval.h"

#include <QThread>
#include <QUrl>

#include <QFile>

#include <dirent.h>

#include <sys/stat.h>

Controller& Controller::getController()
{
    static Controller* instance = new Controller; // lives as long as the process
    return *instance;
}

Controller::Controller(QObject* parent) : QObject(parent) {}

Controller::~Controller() = default;

bool Controller::folderHasEntries(const QString& path)
{
    // A folder that cannot be opened is reported as having no entries.
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (!dir)
        return false;
    bool any = false;
    while (const dirent* e = readdir(dir)) {
        const char* n = e->d_name;
        // Skips only "." and ".."; hidden names such as ".x" count as entries. The loop ends at
        // the first hit, so large folders are not read to the end.
        if (!(n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))) {
            any = true;
            break;
        }
    }
    closedir(dir);
    return any;
}

void Controller::eumeAllRootFileNodeWithRootArr(RootNodeArr* rootArr, const QString& rootPath)
{
    m_aRootArr = rootArr;
    // Replaces and destroys the scanner of an earlier scan. The settings and connections below are
    // made before the start so that the new scan has them from its first entry, and listeners
    // connected to this object need not reconnect.
    m_eumeRoot = std::make_unique<EumeRoot>();
    m_eumeRoot->setThreadCount(m_scanThreads);
    m_eumeRoot->setHandOverInterval(m_handOverInterval);
    m_eumeRoot->setEntryHook(m_entryHook);
    connect(m_eumeRoot.get(), &EumeRoot::aboutToChangeTree, this, &Controller::aboutToChangeTree);
    connect(m_eumeRoot.get(), &EumeRoot::treeChanged, this, &Controller::treeChanged);
    connect(m_eumeRoot.get(), &EumeRoot::finished, this, &Controller::scanFinished);
    m_eumeRoot->eumeAllRootFileNodeWithRootArr(rootArr, rootPath);
}

float Controller::getProgress() const
{
    return m_eumeRoot ? m_eumeRoot->getProgress() : 0.0f;
}

bool Controller::isScanFinished() const
{
    // With no scan started yet this is true, although getProgress then returns 0.
    return !m_eumeRoot || m_eumeRoot->isFinished();
}

void Controller::stopScan()
{
    if (m_eumeRoot)
        m_eumeRoot->stopScan();
}

void Controller::dropScan()
{
    if (m_eumeRoot)
        m_eumeRoot->dropScan();
}

void Controller::changeSelectWithNode(FileNode* node, int state)
{
    node->setState(state);
    if (!node->isExpand())
        return; // collapsed contents get the state when the row is expanded
    for (int i = 0; i < node->childCount(); ++i)
        changeSelectWithNode(node->child(i), state);
}

void Controller::changeChildrenFilNodeStateWithFileNode(FileNode* node, int state)
{
    for (int i = 0; i < node->childCount(); ++i)
        changeSelectWithNode(node->child(i), state);
}

void Controller::changeFatherNodeSelectStateWithFileNode(FileNode* node, int state)
{
    Q_UNUSED(state);
    // Each ancestor is worked out afresh from its direct children, so the node itself must already
    // have its new state, and lower levels must be settled before higher ones.
    for (FileNode* father = node->father(); father; father = father->father()) {
        int checked = 0;
        int touched = 0;
        for (int i = 0; i < father->childCount(); ++i) {
            const int s = father->child(i)->state();
            checked += s == 1;
            touched += s != 0;
        }
        // Children 1, 1, 1 give 1; children 1, 1, 0 give 2; a child in state 2 counts as touched
        // but not as checked, so it makes its father 2 as well.
        father->setState(checked == father->childCount() && checked > 0 ? 1 : touched > 0 ? 2 : 0);
    }
}

void Controller::toggleNode(FileNode* node)
{
    // A partly checked row (2) becomes fully checked, as an unchecked one does; only 1 goes to 0.
    const int state = node->state() == 1 ? 0 : 1;
    changeSelectWithNode(node, state);
    changeFatherNodeSelectStateWithFileNode(node, state);
    changeSelectAllButtonState();
    reloadTree();
}

void Controller::setNodeExpanded(FileNode* node, bool expanded)
{
    node->setIsExpand(expanded);
    // Supplies the marks that changeSelectWithNode held back while the row was collapsed. A row in
    // state 2 is left alone, since pushing one state down would wipe the differing marks of its
    // children.
    if (expanded && node->state() != 2)
        changeChildrenFilNodeStateWithFileNode(node, node->state());
}

void Controller::changeSelectAllButtonState()
{
    int state = 0;
    int count = 0;
    if (m_aRootArr) {
        const int n = m_aRootArr->count();
        bool partly = false;
        for (int i = 0; i < n; ++i) {
            count += m_aRootArr->at(i)->state() == 1;
            partly = partly || m_aRootArr->at(i)->state() == 2;
        }
        // Rows 1, 1, 2 give state 2 with count 2; rows 0, 2, 0 give state 2 with count 0. An empty
        // list gives 0, not "all".
        state = n > 0 && count == n ? 1 : (count > 0 || partly) ? 2 : 0;
        if (state == 0)
            count = 0;
    }
    if (m_aDelegate)
        m_aDelegate->changeSelectAllButtonState(state, count);
}

void Controller::selectAllFileNode(int state)
{
    if (!m_aRootArr)
        return;
    // Changes only the marks; the caller must refresh the select-all button and the view itself.
    for (int i = 0; i < m_aRootArr->count(); ++i)
        changeSelectWithNode(m_aRootArr->at(i), state);
}

void Controller::reloadTree()
{
    if (m_aDelegate)
        m_aDelegate->reloadTreeList();
}

void Controller::openFileWithFileNode(const FileNode* node)
{
    if (node && !node->isDirectory())
        platform::current().workspace().openUrl(QUrl::fromLocalFile(node->path()));
}

void Controller::deleteFilesWithDic(const FileNode* list, QList<FileNode*>& deleteArr)
{
    for (int i = 0; i < list->childCount(); ++i) {
        FileNode* node = list->child(i);
        // A fully checked node is taken whole and not descended into, so the list never holds both
        // a folder and something inside it.
        if (node->state() == 1)
            deleteArr.append(node);
        else if (node->state() == 2)
            deleteFilesWithDic(node, deleteArr);
    }
}

void Controller::deleteFilesWithDic(RootNodeArr* rootArr, bool toTrash)
{
    // A second request during a running removal is ignored, as two workers would hold pointers
    // into the same tree.
    if (m_removing || !rootArr)
        return;
    m_aRootArr = rootArr;
    QList<FileNode*> nodes;
    deleteFilesWithDic(rootArr->root(), nodes);
    const ProtectedItems guarded;
    QList<Doomed> doomed;
    for (FileNode* node : nodes) {
        // Copies the path data while still on the UI thread, so the worker can delete without
        // reading the tree; it uses the node pointer only inside runOnUiThread.
        Doomed item{node, rootArr->rootPath(), node->componentsBelowRoot(), node->path()};
        const QString refusal = removalRefusal(item.rootPath, item.components);
        if (!refusal.isEmpty()) {
            blog("--delete file error ---::%@", item.path + QStringLiteral(": ") + refusal);
            continue;
        }
        if (guarded.guards(ProtectedItems::realItemPath(item.rootPath, item.components))) {
            blog("--protected, not removed ---::%@", item.path);
            continue;
        }
        doomed.append(item);
    }
    // Reset before the thread starts, or a stop left from an earlier removal would end this one at
    // once. With nothing in doomed the thread still runs, so removeFinished is emitted all the
    // same.
    m_isStopRemove.store(false);
    m_removing = true;
    m_removedCount = 0;
    m_removedBytes = 0;
    startDetachedThread([this, doomed, toTrash] { removeSelectFilesWithDic(doomed, toTrash); });
}

QString Controller::removalRefusal(const QByteArray& rootPath, const QList<QByteArray>& components)
{
    if (!rootPath.startsWith('/'))
        return QStringLiteral("refused: the folder is not an absolute path");
    if (components.isEmpty())
        return QStringLiteral("refused: no item below the folder");
    for (const QByteArray& c : components)
        if (c.isEmpty() || c == "." || c == ".." || c.contains('/') || c.contains('\0'))
            return QStringLiteral("refused: \"%1\" is not a plain name").arg(QFile::decodeName(c));
    return {};
}

void Controller::runOnUiThread(const std::function<void()>& work)
{
    // Waiting for the work to finish is what lets callers pass lambdas that capture their locals
    // by reference.
    handoff::runAndWait(this, work);
}

void Controller::report(int percent, const QString& path)
{
    if (m_aDelegate)
        m_aDelegate->changeProgressWithPoint(percent, path);
}

void Controller::takeOutOfTree(FileNode* node)
{
    FileNode* holder = node->parentNode();
    if (!holder)
        return;
    // Announced while the node still has its row, so a model can look it up. The node is destroyed
    // only after nodeRemoved.
    emit nodeAboutToBeRemoved(node);
    holder->takeChild(node->row());
    // Clearing the marks of the holder and the remaining siblings does not affect the running
    // removal, whose targets were collected beforehand.
    if (!holder->isRoot()) {
        holder->setState(0);
        for (int i = 0; i < holder->childCount(); ++i)
            holder->child(i)->setState(0);
    }
    emit nodeRemoved();
    FileNode::destroy(node);
}

void Controller::removeSelectFilesWithDic(QList<Doomed> doomed, bool toTrash)
{
    const qsizetype n = doomed.size();
    QString lastPath;
    for (qsizetype k = 0; k < n; ++k) {
        const Doomed& item = doomed[k];
        // Set before the stop check, so after a stop the closing report names the item that was
        // next in line.
        lastPath = item.path;
        if (m_isStopRemove.load())
            break;
        // Four items report 0, 25, 50 and 75; a single one reports 30. The value stays below 100,
        // which is kept for the end.
        const int percent = n == 1 ? 30 : int(k * 100 / n);
        runOnUiThread([&] { report(percent, item.path); });
        QString error;
        if (!TreeItemRemoval::removeItem(item.rootPath, item.components, &error, toTrash)) {
            blog("--delete file error ---::%@", error);
            // An item that is still there stays in the list: the user must not be told it went.
            QByteArray fsPath = item.rootPath;
            for (const QByteArray& component : item.components)
                fsPath += '/' + component;
            struct stat st;
            // Uses lstat so that a link whose target is missing still counts as present.
            if (::lstat(fsPath.constData(), &st) == 0)
                continue;
        }
        runOnUiThread([&] {
            ++m_removedCount;
            // The size must be read before takeOutOfTree, which destroys the node.
            m_removedBytes += item.node->measuredSize();
            takeOutOfTree(item.node);
        });
    }
    runOnUiThread([&] {
        selectAllFileNode(0);
        changeSelectAllButtonState();
        // Cleared before the last report and removeFinished, so a handler of either may start the
        // next removal. This block also runs after a stop.
        m_removing = false;
        report(100, lastPath);
        emit removeFinished();
    });
}

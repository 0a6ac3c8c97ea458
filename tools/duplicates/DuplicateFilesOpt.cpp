/*
 * Wraps one duplicateFind run and turns its flat results into a tree of groups and leaves.
 * beginSearchAtPath() creates the search under m_mutex but runs it unlocked, so progress, current
 * path and stop requests from other threads reach it meanwhile. Once it has returned,
 * getDuplicateFiles() fetches the bundle groups and the file list and builds the tree from them.
 */
#include "tools/duplicates/DuplicateFilesOpt.h"

#include "base/Log.h"

void DuplicateFilesOpt::setSearchOption(const char option[2])
{
    setSearchOption(option[0] != 0, option[1] != 0);
}

void DuplicateFilesOpt::setSearchOption(bool hidden, bool system)
{
    m_bSearchHiddenFile = hidden;
    m_bSearchSystemDirectory = system;
}

void DuplicateFilesOpt::beginSearchAtPath(const QString& path, uint64_t limitSize)
{
    beginSearchAtPath(DupPath::encode(path), limitSize);
}

void DuplicateFilesOpt::beginSearchAtPath(const QByteArray& path, uint64_t limitSize)
{
    duplicateFind* search = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        // The search object stays in place after a run, so a second call on the same object logs
        // and returns without searching.
        if (m_findDuplicate) {
            blog("error need reinit");
            return;
        }
        blog(" -INFO:search Path:%@  limitedsize:%llu", DupPath::decode(path), limitSize);
        m_CurrentSearchPath = DupPath::decode(path);
        m_findDuplicate = std::make_unique<duplicateFind>();
        // Options and thread count are handed over here, so setters called later do not reach this
        // search.
        m_findDuplicate->setSearchOption(m_bSearchHiddenFile, m_bSearchSystemDirectory);
        m_findDuplicate->setThreadCount(m_threadCount);
        search = m_findDuplicate.get();
    }
    // Run outside the lock, since this call lasts as long as the search and the polling methods
    // would block on m_mutex until its end. The raw pointer stays good because m_findDuplicate is
    // not replaced once set.
    search->searchDuplicateFileAtPath(path, limitSize);
}

int DuplicateFilesOpt::getProgress() const
{
    QMutexLocker lock(&m_mutex);
    return m_findDuplicate ? m_findDuplicate->getProgress() : 0;
}

QString DuplicateFilesOpt::getCurrentSearchFile()
{
    QMutexLocker lock(&m_mutex);
    if (m_findDuplicate) {
        // An empty path from the search keeps the last one known, which starts out as the searched
        // folder.
        const QString current = m_findDuplicate->getCurrentSearchPath();
        if (!current.isEmpty())
            m_CurrentSearchPath = current;
    }
    return m_CurrentSearchPath;
}

void DuplicateFilesOpt::stopSearch()
{
    QMutexLocker lock(&m_mutex);
    // A stop before the search object exists is dropped, not remembered for a later start.
    if (m_findDuplicate)
        m_findDuplicate->stopSearch();
}

bool DuplicateFilesOpt::getDuplicateFiles(TreeNode::Ptr& root)
{
    if (!m_findDuplicate)
        return false;
    duplicateFind::FileList files;
    QList<duplicateFind::AppGroup> apps;
    m_findDuplicate->getAllDuplicateFile(files);
    m_findDuplicate->getAllAppDuplicateDir(apps);
    if (files.isEmpty() && apps.isEmpty())
        return false;
    m_Index = m_findArray.size();
    m_findArray.append(files);
    m_findAppArray.append(apps);

    auto tree = SimpleTreeNode::make(SimpleNodeData::groupDataWithName(QStringLiteral("Root")));

    for (const duplicateFind::AppGroup& group : std::as_const(m_findAppArray)) {
        if (group.isEmpty())
            continue;
        // FindAppInArray() puts the bundle it compared the others with at the end of a group; the
        // name comes from that last entry.
        auto groupData = SimpleNodeData::groupDataWithName(group.last()->name());
        groupData->extendName = QStringLiteral("APP");
        groupData->iconRep = SimpleNodeData::iconForFileType(QStringLiteral("APP"));
        auto groupNode = SimpleTreeNode::make(groupData);
        for (const auto& bundle : group) {
            auto leaf = SimpleNodeData::leafDataWithName(bundle->path());
            leaf->rawPath = bundle->DirectoryPathName;
            leaf->iconRep = bundle->name();
            leaf->fileSize = bundle->DirectorySize;
            leaf->diskSize = bundle->DirectoryDiskSize;
            groupData->fileSize += bundle->DirectorySize;
            groupData->diskSize += bundle->DirectoryDiskSize;
            groupNode->appendChild(SimpleTreeNode::make(leaf));
        }
        tree->appendChild(groupNode);
    }

    // Runs of one size and equal digests; a run r1..rn becomes the leaves r2..rn, r1. Neighbouring
    // groups of different sizes can share a CRC: the size (and each digest) change starts a new run.
    auto sameGroup = [](const fileAttrbItem& a, const fileAttrbItem& b) {
        return a.fileSize == b.fileSize && a.md5_1k == b.md5_1k && a.md5 == b.md5;
    };
    for (qsizetype start = 0; start < m_findArray.size();) {
        qsizetype end = start + 1;
        // Only neighbours are joined, so equal files must already stand next to each other in
        // m_findArray. end starts one past start, so each pass consumes at least one file and the
        // outer loop ends.
        while (end < m_findArray.size() && sameGroup(*m_findArray[end], *m_findArray[start]))
            ++end;
        const fileAttrbItem& first = *m_findArray[start];
        const QString name = first.name();
        auto groupData = SimpleNodeData::groupDataWithName(name);
        groupData->extendName = DupPath::decode(DupPath::extension(first.fileName()));
        groupData->iconRep = SimpleNodeData::iconForFileType(groupData->extendName);
        auto groupNode = SimpleTreeNode::make(groupData);
        for (qsizetype k = 1; k <= end - start; ++k) {
            // With start 4 and end 7, k runs through 1, 2, 3 and picks entries 5, 6 and 4: the
            // modulo wraps the last step back to the first file of the run.
            const fileAttrbItem& f = *m_findArray[start + (k % (end - start))];
            const QString path = f.path(); // decoded once, shared by both fields
            auto leaf = SimpleNodeData::leafDataWithName(path);
            leaf->rawPath = f.filePathName;
            leaf->iconRep = path;
            leaf->fileSize = f.fileSize;
            leaf->diskSize = f.diskSize;
            leaf->ModificationDate = f.ModificationDate;
            leaf->device = f.device;
            leaf->inode = f.inode;
            groupData->fileSize += f.fileSize;
            groupData->diskSize += f.diskSize;
            groupNode->appendChild(SimpleTreeNode::make(leaf));
        }
        tree->appendChild(groupNode);
        start = end;
    }
    root = tree;
    return true;
}

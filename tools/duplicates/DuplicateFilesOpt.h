#pragma once
// The duplicate finder as the results screen and the command line use it: one search per
// object, run synchronously on a worker thread, polled from the UI thread, then turned into the
// result tree.
//
// beginSearchAtPath() runs on one worker; getProgress(), getCurrentSearchFile() and stopSearch()
// may be called from any thread while it runs; getDuplicateFiles() after it has returned.

#include "tools/duplicates/SimpleTreeNode.h"
#include "tools/duplicates/duplicateFind.h"

#include <QMutex>

#include <memory>

class DuplicateFilesOpt {
public:
    DuplicateFilesOpt() = default;

    // option[0]: search hidden items, option[1]: search the system folders of "/".
    void setSearchOption(const char option[2]);
    void setSearchOption(bool hidden, bool system);
    void beginSearchAtPath(const QString& path, uint64_t limitSize);
    void beginSearchAtPath(const QByteArray& path, uint64_t limitSize);

    int getProgress() const;
    QString getCurrentSearchFile();
    void stopSearch();

    // The result tree: bundle groups, then file groups. False (root untouched) when nothing was found.
    bool getDuplicateFiles(TreeNode::Ptr& root);

    // The search's own results, for callers that need no tree.
    const duplicateFind* search() const { return m_findDuplicate.get(); }
    // File-phase worker threads of the next search (0: one per core).
    void setThreadCount(int count) { m_threadCount = count; }

private:
    mutable QMutex m_mutex;
    std::unique_ptr<duplicateFind> m_findDuplicate;
    duplicateFind::FileList m_findArray;
    QList<duplicateFind::AppGroup> m_findAppArray;
    qsizetype m_Index = 0;
    QString m_CurrentSearchPath;
    bool m_bSearchHiddenFile = true;
    bool m_bSearchSystemDirectory = true;
    int m_threadCount = 0;
};

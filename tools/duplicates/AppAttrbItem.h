#pragma once
// One application bundle of a duplicate search and every file inside it. Owned by the bundle
// phase while it runs, then by the search results; used on one thread at a time.

#include "tools/duplicates/fileAttrbItem.h"

#include <QList>

#include <memory>

class AppAttrbItem {
public:
    QList<std::shared_ptr<fileAttrbItem>> AllFileInDirectory; // every non-folder entry inside
    uint64_t DirectorySize = 0;                               // sum of their sizes
    // The disk space removing the bundle frees: the blocks of its files, a file with several links
    // once and only when all its links are inside.
    uint64_t DirectoryDiskSize = 0;
    QByteArray DirectoryPathName;
    QByteArray DirectoryName;

    // Digest state of AllFileInDirectory, index by index: 0 not tried, 1 done, -1 failed.
    std::vector<signed char> m_state1k;
    std::vector<signed char> m_stateFull;

    QString path() const { return DupPath::decode(DirectoryPathName); }
    QString name() const { return DupPath::decode(DirectoryName); }
};

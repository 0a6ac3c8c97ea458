#pragma once
// The bundle phase of a duplicate search: groups of application bundles whose files have the
// same contents (names and places inside the bundles are not compared).
//
// Runs on the search worker; m_Progress, currentSearchFile() and stopSearch() may be used from
// any thread.

#include "tools/duplicates/AppAttrbItem.h"
#include "tools/duplicates/algorithm.h"

#include <QMutex>

#include <atomic>

class FindDuplicateApp {
public:
    using AppGroup = QList<std::shared_ptr<AppAttrbItem>>;

    // Appends every group (matching bundles in list order, the reference last) to outArray.
    void FindAppInArray(const QList<QByteArray>& bundlePaths, QList<AppGroup>& outArray);

    void stopSearch() { m_StopSearch = true; }
    int progress() const { return m_Progress; }
    QString currentSearchFile() const;

    // Same files by size and content, as many as the other has; digests are cached in the items.
    bool CompareDir(AppAttrbItem& a, AppAttrbItem& b);

private:
    void InitInputAppDirectory(const QList<QByteArray>& bundlePaths);
    // Fills item from its bundle folder, open as fd (taken over).
    static bool getAllFilePathName(AppAttrbItem& item, int fd);
    bool ensure1k(AppAttrbItem& item, int index);
    bool ensureFull(AppAttrbItem& item, int index);

    QList<std::shared_ptr<AppAttrbItem>> m_AllAppItem;
    std::atomic<int> m_Progress{0};
    int m_AppCount = 0;
    std::atomic<bool> m_StopSearch{false};
    mutable QMutex m_pathMutex;
    QByteArray m_CurrentSearchFile;
    algorithm m_algorithm;
};

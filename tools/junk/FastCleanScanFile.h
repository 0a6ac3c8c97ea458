#pragma once
// The junk scanner: walks the locations of the five junk categories and returns one category
// node per category with its items and sizes. One shared instance (shareInstall) serves the
// program; one scan runs at a time. Set the delegate and its callbacks on the UI thread before
// starting a scan and leave them alone while it runs; beginScan runs on any thread (the workflow
// starts it on a background thread); beStop may be set from any thread. The scan reads only: it
// never writes, removes or follows a link inside an item.

#include "tools/junk/TCTreeNode.h"

#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>

class FastCleanScanFile {
public:
    FastCleanScanFile() = default;
    static FastCleanScanFile& shareInstall();

    // Receives the callbacks, on its own thread, in scan order (one per item, then one per
    // category). It must outlive the scan. No delegate: no callbacks.
    void setDelegate(QObject* delegate) { m_delegate = delegate; }
    QObject* delegate() const { return m_delegate; }
    // Called with each found item's full path.
    std::function<void(const QString& path)> pathSEL;
    // Called with the index of each finished category, also for categories a stop left empty.
    std::function<void(int index)> progressSEL;

    // Asks a running scan to stop at the next category boundary: the category being scanned is
    // finished, the later ones come back empty.
    void setBeStop(bool stop) { m_beStop.store(stop); }
    bool beStop() const { return m_beStop.load(); }

    // The category table: titles, sub-titles and icon names, in category order.
    static QStringList getName();
    static QStringList subName();
    static QStringList getIcon();

    // Runs the whole scan on the calling thread; clears beStop first. Always five categories.
    QList<TCTreeNodePtr> beginScan();

    // Rewrites the size texts of the categories and their items in measure (a category's text is
    // the sum of the items it still lists). The scan writes them in the data size.
    static void showSizes(const QList<TCTreeNodePtr>& categories, SizeMeasure measure);

private:
    void post(std::function<void()> call) const;

    QPointer<QObject> m_delegate;
    std::atomic<bool> m_beStop{false};
};

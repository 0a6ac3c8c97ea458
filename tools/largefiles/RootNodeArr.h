#pragma once
// The top-level list of a size tree: the chosen folder's entries, largest first. It owns the tree.
// Lives on the UI thread (or whichever thread owns the tree); a scan fills it through hand-overs.

#include <QByteArray>
#include <QString>

#include "base/TreeSize.h"

class FileNode;

class RootNodeArr {
public:
    RootNodeArr();
    ~RootNodeArr();
    RootNodeArr(const RootNodeArr&) = delete;
    RootNodeArr& operator=(const RootNodeArr&) = delete;

    // Empties the list; its nodes will lie in rootPath (an absolute folder path).
    void reset(const QByteArray& rootPath = QByteArray());

    int count() const;
    bool isEmpty() const { return count() == 0; }
    FileNode* at(int row) const;
    // The invisible node holding the list (its name is the folder's path, its size the total).
    FileNode* root() const { return m_root; }
    QByteArray rootPath() const;

    // The size the lists are ordered by and the views show; kept across resets. Re-orders the
    // whole tree (on the thread that owns it).
    void setMeasure(SizeMeasure measure);
    SizeMeasure measure() const { return m_measure; }

private:
    FileNode* m_root;
    SizeMeasure m_measure = SizeMeasure::Logical;
};

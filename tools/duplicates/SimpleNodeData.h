#pragma once
// The payload of every node of the duplicate result tree: the root "Root", a group (a set of
// identical files or bundles) or a leaf (one copy). Lives on the UI thread once the tree is built.

#include "base/TreeSize.h"
#include "tools/duplicates/TreeNodeData.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class SimpleNodeData : public TreeNodeData {
public:
    SimpleNodeData(const QString& name, bool isLeaf);

    static std::shared_ptr<SimpleNodeData> leafDataWithName(const QString& name);
    static std::shared_ptr<SimpleNodeData> groupDataWithName(const QString& name);

    bool isGroup() const { return !isLeaf; }

    QString name;       // leaf: full path; group: display name; root: "Root"
    QByteArray rawPath; // leaf: the path's exact bytes (what is opened and removed)
    QString iconRep;    // what the icon shows: a path, or "type:EXT" for a file type
    bool isLeaf = false;
    bool isExpandable = true;
    uint64_t fileSize = 0;
    // What removing the copy frees on the disk (group: the sum of its leaves); a copy whose file
    // has other links frees nothing.
    uint64_t diskSize = 0;
    uint64_t size(SizeMeasure measure) const { return measure == SizeMeasure::Disk ? diskSize : fileSize; }
    QString extendName; // group: the extension deciding its category ("APP" for bundles)
    bool Mark = false;  // group: already placed in a category
    int selectNum = 0;  // leaf: 0/1; group: 0 none, 1 all, 2 some checked
    int fileType = 0;   // group: category 1..6 once placed
    QDateTime ModificationDate;
    uint64_t device = 0, inode = 0; // leaf of a file group: the file the search listed
    QString showSelectNumStr; // group: "checked/all"

    Order compareName(const TreeNodeData& other) const override;
    Order compareSize(const TreeNodeData& other) const override;
    Order compareDate(const TreeNodeData& other) const override;
    Order compareNameR(const TreeNodeData& other) const override;
    Order compareSizeR(const TreeNodeData& other) const override;
    Order compareDateR(const TreeNodeData& other) const override;

    static QString iconForFileType(const QString& extension) { return QStringLiteral("type:") + extension; }
};

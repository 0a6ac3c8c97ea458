#pragma once
// One file or folder of the size tree. A node owns its children; it keeps only its own name (raw
// bytes), its full path is derived from the father chain on request, which keeps a node small
// (the tree of a large disk holds millions of them).
//
// Each child list is ordered largest first. Equal sizes follow the order in which a walk of one
// folder after the other would have produced them: a file (or a folder that stayed empty) goes
// before the equal-sized items listed earlier, a folder that grew goes after them. The listing index
// (`order`) breaks the tie, so the result is the same whatever order folders are walked in.
//
// A node carries two sizes: the data size (`size`, the default order) and the space it takes on the
// disk (`diskSize`). A tree is ordered by one of them, its measure (orderBy); nodes take on the
// measure of the list they join.
//
// Threads: a node that is not yet in a tree belongs to whoever made it. Once attached, the tree is
// read and changed on its owner's thread only (the UI thread in the app).

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "base/TreeSize.h"

class FileNode {
public:
    // A detached node; `order` is its index in its folder's listing.
    static FileNode* create(const char* name, size_t nameLength, bool isDirectory, quint32 order = 0);
    static FileNode* create(const QByteArray& name, bool isDirectory, quint32 order = 0)
    {
        return create(name.constData(), size_t(name.size()), isDirectory, order);
    }
    // The invisible root of a tree: its name is the absolute path of the chosen folder and its
    // children are the top-level nodes.
    static FileNode* createRoot(const QByteArray& absolutePath);
    // Deletes the node and everything below it (the node must be detached or a root).
    static void destroy(FileNode* node);

    FileNode(const FileNode&) = delete;
    FileNode& operator=(const FileNode&) = delete;

    QByteArray nameBytes() const { return QByteArray(m_name, m_nameLength); }
    // The name without a copy: valid while the node lives.
    QByteArray nameView() const { return QByteArray::fromRawData(m_name, m_nameLength); }
    QString name() const;
    // The last component of the path (the name; a root gives its folder's name).
    QString displayName() const;
    QByteArray pathBytes() const;
    QString path() const;
    // The path components below the root, root first excluded (for removal relative to the root).
    QList<QByteArray> componentsBelowRoot() const;

    bool isDirectory() const { return m_flags & IsDirectory; }
    bool isRoot() const { return m_flags & IsRoot; }
    // A protected path of the product's list; read afresh on every call.
    bool isSystemFile() const;

    // The folder containing this node; null for top-level nodes and the root.
    FileNode* father() const { return m_father && !m_father->isRoot() ? m_father : nullptr; }
    FileNode* parentNode() const { return m_father; } // the root for top-level nodes
    FileNode* root();

    int childCount() const { return m_children ? int(m_children->count) : 0; }
    FileNode* child(int row) const { return m_children->items[row]; }
    bool hasChildren() const { return childCount() > 0; }
    // Position in the father's (or root's) child list.
    int row() const { return int(m_row); }
    quint32 order() const { return m_order; }

    quint64 size() const { return m_size; }
    quint64 diskSize() const { return (quint64(m_diskBlocksHigh) << 32 | m_diskBlocksLow) * 512; }
    quint64 size(SizeMeasure measure) const { return measure == SizeMeasure::Disk ? diskSize() : m_size; }
    // The size in the measure the node's list is ordered by.
    quint64 measuredSize() const { return m_flags & ByDisk ? diskSize() : m_size; }
    SizeMeasure measure() const { return m_flags & ByDisk ? SizeMeasure::Disk : SizeMeasure::Logical; }
    // Only before the node is attached.
    void setSize(quint64 size) { m_size = size; }
    void setSizes(quint64 size, quint64 diskSize)
    {
        m_size = size;
        setDiskSize(diskSize);
    }
    int state() const { return m_state; }
    void setState(int state) { m_state = quint8(state); }
    bool isExpand() const { return m_flags & IsExpand; }
    void setIsExpand(bool expand);

    // Whether a goes before b in a child list.
    static bool before(const FileNode* a, const FileNode* b);

    // Tree changes, on the owner's thread. Children are taken over.
    void insertChild(FileNode* node);
    void insertChildren(FileNode* const* nodes, size_t count);
    void appendChild(FileNode* node);
    // Sets the sizes and moves the node up to its place in its list (sizes only grow).
    void growTo(quint64 size, quint64 diskSize);
    void growTo(quint64 size) { growTo(size, diskSize()); }
    // Orders every list of the tree below this node (a root) by measure, now and for what joins later.
    void orderBy(SizeMeasure measure);
    // Detaches the child at row and returns it (the caller owns it).
    FileNode* takeChild(int row);
    void clearChildren();

private:
    enum Flag : quint8 { IsDirectory = 1, IsRoot = 2, IsExpand = 4, ByDisk = 8 };
    struct Children {
        quint32 count;
        quint32 capacity;
        FileNode* items[1];
    };

    FileNode() = default;
    ~FileNode();
    void reserve(quint32 capacity);
    void renumber(quint32 from, quint32 to);
    bool isBackInserted() const;
    void adopt(FileNode* node);
    void setDiskSize(quint64 bytes)
    {
        const quint64 blocks = bytes / 512;
        m_diskBlocksLow = quint32(blocks);
        m_diskBlocksHigh = quint16(blocks >> 32);
    }

    FileNode* m_father = nullptr;
    Children* m_children = nullptr;
    quint64 m_size = 0;
    quint32 m_row = 0;
    quint32 m_order = 0;
    // The disk usage in 512-byte blocks, 48 bits of them (up to 128 PiB): two bytes fewer than a
    // 64-bit count, which keeps many nodes one allocation step smaller.
    quint32 m_diskBlocksLow = 0;
    quint16 m_diskBlocksHigh = 0;
    quint16 m_nameLength = 0;
    quint8 m_state = 0;
    quint8 m_flags = 0;
    char m_name[1]; // m_nameLength bytes, allocated with the node
};

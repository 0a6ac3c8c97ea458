/*
 * Stores a size tree as nodes that carry their name bytes in their own allocation and their
 * children in a growable pointer array. insertChildren(), growTo() and orderBy() arrange siblings
 * by before(), and the first two find places by binary search, so they need a list that is already
 * in order. Each of them then refreshes the row numbers cached in the nodes it moved, which
 * growTo() and outside callers use as positions. adopt() must precede comparisons, because
 * before() depends on a node's father and measure flag.
 */
#include "tools/largefiles/FileNode.h"

#include "common/StringMessage.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

FileNode* FileNode::create(const char* name, size_t nameLength, bool isDirectory, quint32 order)
{
    // m_nameLength has 16 bits, so a longer name is cut to 65535 bytes.
    nameLength = std::min<size_t>(nameLength, 0xFFFF);
    // The block is at least sizeof(FileNode), as the constructor needs the whole object; short
    // names use its tail. On a typical 64-bit build m_name starts at byte 42 of 48, so a 6-byte
    // name adds nothing and a 20-byte name asks for 62 bytes. No terminator is stored.
    void* memory = ::operator new(std::max(sizeof(FileNode), offsetof(FileNode, m_name) + nameLength));
    auto* node = new (memory) FileNode;
    std::memcpy(node->m_name, name, nameLength);
    node->m_nameLength = quint16(nameLength);
    node->m_order = order;
    if (isDirectory)
        node->m_flags |= IsDirectory;
    return node;
}

FileNode* FileNode::createRoot(const QByteArray& absolutePath)
{
    FileNode* root = create(absolutePath, true);
    root->m_flags |= IsRoot;
    return root;
}

void FileNode::destroy(FileNode* node)
{
    // Without recursion, so a tree of any depth can go: descend to a leaf through the last child
    // (taking it out of its list), free it, and climb back up through its father.
    FileNode* n = node;
    while (n) {
        if (n->m_children && n->m_children->count > 0) {
            n = n->m_children->items[--n->m_children->count];
            continue;
        }
        // The climb ends at the starting node even if it has a father, as it does when
        // clearChildren() destroys nodes still linked to it.
        FileNode* up = n == node ? nullptr : n->m_father;
        // The child list is empty by now, so the destructor only frees the array and does not
        // recurse. The explicit call and raw delete match the placement new in create().
        n->~FileNode();
        ::operator delete(n);
        n = up;
    }
}

FileNode::~FileNode()
{
    clearChildren();
}

QString FileNode::name() const { return QFile::decodeName(nameBytes()); }

QString FileNode::displayName() const
{
    if (!isRoot())
        return name();
    const QByteArray path = nameBytes();
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

// Measures first, then fills the buffer from its end while walking up. Root "/home" with "docs"
// and "a.txt" sums to 6 + 5 + 6 = 17, less the one separator not needed, so 16 bytes for
// "/home/docs/a.txt".
QByteArray FileNode::pathBytes() const
{
    qsizetype length = 0;
    for (const FileNode* n = this; n; n = n->m_father)
        length += n->m_nameLength + 1;
    QByteArray path(length - 1, Qt::Uninitialized);
    char* end = path.data() + path.size();
    for (const FileNode* n = this; n; n = n->m_father) {
        end -= n->m_nameLength;
        std::memcpy(end, n->m_name, n->m_nameLength);
        if (n->m_father)
            *--end = '/';
    }
    // A root of "/" would give "//name".
    if (path.startsWith("//"))
        path.remove(0, 1);
    return path;
}

QString FileNode::path() const { return QFile::decodeName(pathBytes()); }

QList<QByteArray> FileNode::componentsBelowRoot() const
{
    QList<QByteArray> parts;
    for (const FileNode* n = this; n && !n->isRoot(); n = n->m_father)
        parts.prepend(n->nameBytes());
    return parts;
}

bool FileNode::isSystemFile() const { return SystemFolder::isSystemFileWithFilePath(path()); }

FileNode* FileNode::root()
{
    FileNode* n = this;
    while (n->m_father)
        n = n->m_father;
    return n;
}

void FileNode::setIsExpand(bool expand)
{
    if (expand)
        m_flags |= IsExpand;
    else
        m_flags &= quint8(~IsExpand);
}

bool FileNode::isBackInserted() const
{
    // A folder that grew (or any folder of the top level) joins the end of its equal-sized group.
    return isDirectory() && (measuredSize() > 0 || (m_father && m_father->isRoot()));
}

// Both nodes should have the same father and measure. With equal sizes, files and empty folders
// come before grown folders; files with order 2 and 5 are listed 5 then 2, grown folders 2 then 5.
bool FileNode::before(const FileNode* a, const FileNode* b)
{
    const quint64 aSize = a->measuredSize(), bSize = b->measuredSize();
    if (aSize != bSize)
        return aSize > bSize;
    const bool aBack = a->isBackInserted();
    const bool bBack = b->isBackInserted();
    if (aBack != bBack)
        return bBack;
    return aBack ? a->m_order < b->m_order : a->m_order > b->m_order;
}

void FileNode::reserve(quint32 capacity)
{
    if (m_children && m_children->capacity >= capacity)
        return;
    const size_t bytes = offsetof(Children, items) + sizeof(FileNode*) * capacity;
    auto* grown = static_cast<Children*>(std::realloc(m_children, bytes));
    if (!grown)
        throw std::bad_alloc();
    // realloc leaves new memory unset, so a first allocation needs its count cleared; a grown list
    // keeps the count it had.
    if (!m_children)
        grown->count = 0;
    grown->capacity = capacity;
    m_children = grown;
}

void FileNode::renumber(quint32 from, quint32 to)
{
    for (quint32 i = from; i < to; ++i)
        m_children->items[i]->m_row = i;
}

void FileNode::adopt(FileNode* node)
{
    // The order rule reads both the father and the measure.
    node->m_father = this;
    node->m_flags = quint8((node->m_flags & ~ByDisk) | (m_flags & ByDisk));
}

void FileNode::insertChild(FileNode* node) { insertChildren(&node, 1); }

void FileNode::insertChildren(FileNode* const* nodes, size_t count)
{
    if (count == 0)
        return;
    const quint32 old = quint32(childCount());
    const quint32 total = old + quint32(count);
    // Grows by half or to the exact need, whichever is larger: a full list of 10 gets room for 15
    // when 1 joins, and for 30 when 20 join.
    if (!m_children || m_children->capacity < total)
        reserve(std::max(total, old + old / 2));
    for (size_t i = 0; i < count; ++i)
        adopt(nodes[i]);
    FileNode** items = m_children->items;
    if (count == 1) {
        FileNode* node = nodes[0];
        FileNode** at = std::partition_point(items, items + old, [node](const FileNode* x) { return before(x, node); });
        std::move_backward(at, items + old, items + total);
        *at = node;
        m_children->count = total;
        renumber(quint32(at - items), total);
        return;
    }
    // Sort the newcomers, then merge them in from the back.
    const auto less = [](const FileNode* a, const FileNode* b) { return before(a, b); }; // inlined
    std::copy(nodes, nodes + count, items + old);
    std::sort(items + old, items + total, less);
    // Items ahead of the first newcomer keep their rows, so merging and renumbering start after
    // them. With 90, 50, 10 and newcomers 60, 20, firstMoved is 1 and the list becomes 90, 60, 50,
    // 20, 10.
    const quint32 firstMoved = quint32(std::upper_bound(items, items + old, items[old], less) - items);
    std::inplace_merge(items + firstMoved, items + old, items + total, less);
    m_children->count = total;
    renumber(firstMoved, total);
}

// Puts the node last without comparing. The caller must add nodes in list order, or call orderBy()
// before insertChildren() or growTo() searches this list.
void FileNode::appendChild(FileNode* node)
{
    const quint32 old = quint32(childCount());
    reserve(std::max(old + 1, old + old / 2));
    adopt(node);
    node->m_row = old;
    m_children->items[old] = node;
    m_children->count = old + 1;
}

void FileNode::growTo(quint64 size, quint64 diskSize)
{
    m_size = size;
    setDiskSize(diskSize);
    if (!m_father)
        return;
    FileNode** items = m_father->m_children->items;
    // The new sizes are already stored, so before() sees them. Only rows above m_row are searched,
    // which is why a node must not shrink here. In 90, 50, 40, 30 the last node growing to 60
    // lands at row 1, and rows 1 to 3 are renumbered.
    FileNode** at = std::partition_point(items, items + m_row, [this](const FileNode* x) { return before(x, this); });
    const quint32 to = quint32(at - items);
    if (to == m_row)
        return;
    std::move_backward(at, items + m_row, items + m_row + 1);
    *at = this;
    m_father->renumber(to, m_row + 1);
}

void FileNode::orderBy(SizeMeasure measure)
{
    const bool byDisk = measure == SizeMeasure::Disk;
    // Without recursion, as destroy: a tree may be deeper than the stack.
    std::vector<FileNode*> folders{this};
    while (!folders.empty()) {
        FileNode* folder = folders.back();
        folders.pop_back();
        folder->m_flags = quint8(byDisk ? folder->m_flags | ByDisk : folder->m_flags & ~ByDisk);
        if (!folder->m_children)
            continue;
        FileNode** items = folder->m_children->items;
        const quint32 count = folder->m_children->count;
        for (quint32 i = 0; i < count; ++i) {
            FileNode* child = items[i];
            // Set on all children before the sort, since before() reads each node's own flag.
            // Folders without a child array are not queued, so this is where they get the measure
            // they pass on in adopt().
            child->m_flags = quint8(byDisk ? child->m_flags | ByDisk : child->m_flags & ~ByDisk);
            if (child->m_children)
                folders.push_back(child);
        }
        std::sort(items, items + count, [](const FileNode* a, const FileNode* b) { return before(a, b); });
        folder->renumber(0, count);
    }
}

// row must be a valid position. The father's sizes are not reduced, and the returned node keeps
// its old row number.
FileNode* FileNode::takeChild(int row)
{
    FileNode** items = m_children->items;
    FileNode* node = items[row];
    std::move(items + row + 1, items + m_children->count, items + row);
    --m_children->count;
    renumber(quint32(row), m_children->count);
    node->m_father = nullptr;
    return node;
}

void FileNode::clearChildren()
{
    if (!m_children)
        return;
    // destroy() stops at the child it was given and leaves this list's count alone, so the loop
    // bound holds.
    for (quint32 i = 0; i < m_children->count; ++i)
        destroy(m_children->items[i]);
    std::free(m_children);
    m_children = nullptr;
}

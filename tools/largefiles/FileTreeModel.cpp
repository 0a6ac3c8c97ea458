/*
 * Presents the size tree to Qt item views without copying it: each index carries its FileNode
 * pointer, and the tree's invisible root stands for the invalid index. Changes must be bracketed
 * so that views and stored indexes keep up. Scan batches and a new measure go out as layout
 * changes, a deleted node as a row removal, and a replaced tree as a model reset. Answers about
 * protected paths are cached per node and dropped at these same points.
 */
#include "tools/largefiles/FileTreeModel.h"

#include "common/CommUti.h"
#include "tools/largefiles/Controller.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/RootNodeArr.h"
#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"

QString FileTreeModel::columnIdentifier(int column)
{
    // Indexed by column number, so the names must stay in the order of the column enum.
    static const char* const ids[] = {"CheckBox", "Name", "Size", "Path", "OpenFinder", "Pareview"};
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(ids[column]) : QString();
}

FileTreeModel::FileTreeModel(Controller* controller, RootNodeArr* tree, QObject* parent)
    : QAbstractItemModel(parent), m_tree(tree)
{
    m_folderIcon = DesktopIcons::iconForName(QString(), true);
    // The position in this array is the node's state: 0 unchecked, 1 checked, 2 partly checked.
    m_checkIcons[0] = ImageLib::icon(QStringLiteral("checkbox-unsel"));
    m_checkIcons[1] = ImageLib::icon(QStringLiteral("checkbox-checked"));
    m_checkIcons[2] = ImageLib::icon(QStringLiteral("checkbox-halfchecked"));
    m_openIcon = ImageLib::icon(QStringLiteral("ic_open"));
    m_previewIcon = ImageLib::icon(QStringLiteral("open_icon"));
    connect(controller, &Controller::aboutToChangeTree, this, &FileTreeModel::beginTreeChange);
    connect(controller, &Controller::treeChanged, this, &FileTreeModel::endTreeChange);
    connect(controller, &Controller::nodeAboutToBeRemoved, this, &FileTreeModel::beginNodeRemoval);
    connect(controller, &Controller::nodeRemoved, this, &FileTreeModel::endRemoveRows);
}

FileNode* FileTreeModel::node(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<FileNode*>(index.internalPointer()) : nullptr;
}

// A null node and the root both give the invalid index, which is how the parent of a top-level row
// is expressed.
QModelIndex FileTreeModel::indexOf(FileNode* node, int column) const
{
    return node && !node->isRoot() ? createIndex(node->row(), column, node) : QModelIndex();
}

bool FileTreeModel::isBundle(const FileNode* node)
{
    const QByteArray name = node->nameBytes();
    return node->isDirectory() && (name.endsWith(".app") || name.endsWith(".framework"));
}

// isSystemFile() builds the full path and does a lookup on every call, while views ask for the
// check box at each repaint, so the answer is kept until the tree changes.
bool FileTreeModel::isProtected(const FileNode* node) const
{
    auto it = m_protected.find(node);
    if (it == m_protected.end())
        it = m_protected.insert(node, node->isSystemFile());
    return *it;
}

// The change runs between the two reset calls, because views must let go of their indexes before
// nodes are deleted. The cache is keyed by node address and has to go with them.
void FileTreeModel::resetTree(const std::function<void()>& change)
{
    beginResetModel();
    if (change)
        change();
    m_protected.clear();
    endResetModel();
}

// Nothing moves between the two calls; the layout signals make views read the rows again, and the
// protection cache is emptied.
void FileTreeModel::refresh()
{
    beginTreeChange();
    endTreeChange();
}

void FileTreeModel::setMeasure(SizeMeasure measure)
{
    if (measure == m_tree->measure())
        return;
    beginTreeChange();
    m_tree->setMeasure(measure);
    endTreeChange();
}

void FileTreeModel::beginTreeChange()
{
    emit layoutAboutToBeChanged();
    // Taken after the signal, since receivers may create more persistent indexes while handling
    // it.
    m_changing = persistentIndexList();
}

void FileTreeModel::endTreeChange()
{
    // Nodes never move to another father during a scan: a persistent index follows its node.
    QModelIndexList now;
    now.reserve(m_changing.size());
    // The old index still holds its node pointer, and only the row is out of date. A node that
    // grew from row 4 to row 1 gets an index with row 1 and the same column. Both lists must match
    // position by position.
    for (const QModelIndex& old : std::as_const(m_changing))
        now.append(indexOf(node(old), old.column()));
    changePersistentIndexList(m_changing, now);
    m_changing.clear();
    m_protected.clear();
    emit layoutChanged();
}

void FileTreeModel::beginNodeRemoval(FileNode* node)
{
    // Has to run while the node is still attached, as its father and row are read here. A
    // top-level node has a null father(), which gives the invalid parent.
    const QModelIndex parent = indexOf(node->father());
    beginRemoveRows(parent, node->row(), node->row());
    // A later node could be allocated at the same address and would otherwise inherit this answer.
    m_protected.remove(node);
}

FileNode* FileTreeModel::holder(const QModelIndex& parent) const
{
    return parent.isValid() ? node(parent) : m_tree->root();
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column < 0 || column >= ColumnCount || row < 0 || (parent.isValid() && parent.column() != 0))
        return {};
    FileNode* list = holder(parent);
    // Going through rowCount() rather than childCount() also refuses indexes inside bundles.
    if (row >= rowCount(parent))
        return {};
    return createIndex(row, column, list->child(row));
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const
{
    FileNode* n = node(child);
    return n ? indexOf(n->father()) : QModelIndex();
}

int FileTreeModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, by Qt's convention for trees. Bundles such as "X.app" report no
    // rows, so they appear as single items although their nodes may have children.
    if (parent.isValid() && (parent.column() != 0 || isBundle(node(parent))))
        return 0;
    return holder(parent)->childCount();
}

int FileTreeModel::columnCount(const QModelIndex&) const { return ColumnCount; }

// Derived from rowCount() so that a bundle gets no expand arrow.
bool FileTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant FileTreeModel::data(const QModelIndex& index, int role) const
{
    const FileNode* n = node(index);
    if (!n)
        return {};
    switch (index.column()) {
    case CheckBox:
        // A protected node gets no check box at all. The state is clamped to 0..2 to stay inside
        // the icon array.
        if (role == Qt::DecorationRole && !isProtected(n))
            return m_checkIcons[qBound(0, n->state(), 2)];
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return n->displayName();
        if (role == Qt::DecorationRole)
            return n->isDirectory() ? m_folderIcon : DesktopIcons::iconForName(n->displayName(), false);
        if (role == ListKeys::OpenPathRole)
            return n->path();
        break;
    case Size:
        // Shows the size the list is ordered by, so the column changes along with setMeasure().
        if (role == Qt::DisplayRole)
            return CommUti::convertVolSpace(n->measuredSize());
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    case Path:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return n->path();
        break;
    case OpenFinder:
        if (role == Qt::DecorationRole)
            return m_openIcon;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("在文件管理器中显示");
        break;
    case Pareview:
        // Folders have no preview action, so they fall through to the empty value for every role.
        if (n->isDirectory())
            break;
        if (role == Qt::DecorationRole)
            return m_previewIcon;
        if (role == Qt::ToolTipRole)
            return QStringLiteral("打开");
        break;
    default:
        break;
    }
    return {};
}

QVariant FileTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("名称");
    case Size:
        return QStringLiteral("大小");
    case Path:
        return QStringLiteral("路径");
    default:
        return QString();
    }
}

Qt::ItemFlags FileTreeModel::flags(const QModelIndex& index) const
{
    // The check box is drawn as a decoration icon, so the items are not flagged as user checkable.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

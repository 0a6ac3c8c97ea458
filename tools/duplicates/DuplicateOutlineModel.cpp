/*
 * Presents a two-level node tree to Qt views, each valid index holding a raw TreeNode pointer that
 * the tree under m_root keeps alive. Groups find their row through a lazily built hash, leaves
 * through their parent group. Changes of the tree's shape go through setRoot(), removeLeaf(),
 * removeGroup() or the pair aboutToReorder() and reordered(), which send the model signals and
 * drop the hash when group rows move. Changed marks or sizes need refreshAll(), since data() reads
 * the nodes live.
 */
#include "tools/duplicates/DuplicateOutlineModel.h"

#include "common/CommUti.h"
#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"

#include <QFileInfo>
#include <QLocale>
#include <QPixmap>

const char* DuplicateOutlineModel::columnIdentifier(int column)
{
    // Same order as the Column enum, whose value is the index.
    static const char* ids[] = {"Checkbox", "NameColumn", "allSelectNum", "FileSize", "ModifyDate"};
    return column >= 0 && column < ColumnCount ? ids[column] : "";
}

DuplicateOutlineModel::DuplicateOutlineModel(QObject* parent) : QAbstractItemModel(parent) {}

void DuplicateOutlineModel::setRoot(TreeNode::Ptr root)
{
    beginResetModel();
    m_root = std::move(root);
    // The hash is keyed by node addresses of the old tree, so it must be dropped before views ask
    // again in endResetModel().
    m_rowsValid = false;
    endResetModel();
}

qsizetype DuplicateOutlineModel::groupRow(const TreeNode* node) const
{
    if (!m_root || !node)
        return -1;
    // Rebuilt on the first question after a change, so a reset or a sort costs one pass over the
    // groups instead of a search per index.
    if (!m_rowsValid) {
        m_groupRows.clear();
        const QList<TreeNode::Ptr> groups = m_root->children();
        for (qsizetype i = 0; i < groups.size(); ++i)
            m_groupRows.insert(groups[i].get(), i);
        m_rowsValid = true;
    }
    return m_groupRows.value(node, -1);
}

TreeNode* DuplicateOutlineModel::nodeAt(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex DuplicateOutlineModel::indexOf(const TreeNode* node, int column) const
{
    if (!node || !m_root)
        return {};
    // Groups are tried first; another node must be a child of a group shown here, so the root
    // itself and nodes of other trees give an invalid index.
    const qsizetype row0 = groupRow(node);
    if (row0 >= 0)
        return createIndex(int(row0), column, const_cast<TreeNode*>(node));
    const TreeNode::Ptr group = node->nodeParent();
    if (!group || groupRow(group.get()) < 0)
        return {};
    const qsizetype row = group->indexOfChildIdenticalTo(node);
    return row < 0 ? QModelIndex() : createIndex(int(row), column, const_cast<TreeNode*>(node));
}

void DuplicateOutlineModel::removeLeaf(const TreeNode::Ptr& leaf)
{
    const TreeNode::Ptr group = leaf ? leaf->nodeParent() : nullptr;
    const QModelIndex groupIndex = indexOf(group.get());
    const qsizetype row = group ? group->indexOfChild(leaf) : -1;
    // A leaf whose group is not shown is still taken out of that group, but without row signals,
    // as no view has a row for it.
    if (!groupIndex.isValid() || row < 0) {
        if (group)
            group->removeChild(leaf);
        return;
    }
    beginRemoveRows(groupIndex, int(row), int(row));
    group->removeChild(leaf);
    endRemoveRows();
}

void DuplicateOutlineModel::removeGroup(const TreeNode::Ptr& group)
{
    const qsizetype row = m_root ? m_root->indexOfChild(group) : -1;
    if (row < 0)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_root->removeChild(group);
    // Later groups move up by one, so the cached rows must be dropped before endRemoveRows(), when
    // views query the model again. removeLeaf() needs no such step, because group rows stay put.
    m_rowsValid = false;
    endRemoveRows();
}

void DuplicateOutlineModel::setMeasure(SizeMeasure measure)
{
    m_measure = measure;
    refreshAll();
}

void DuplicateOutlineModel::refreshAll()
{
    if (!m_root || m_root->numberOfChildren() == 0)
        return;
    const int groups = int(m_root->numberOfChildren());
    emit dataChanged(index(0, 0), index(groups - 1, ColumnCount - 1));
    // dataChanged covers one rectangle under a single parent, so the copies of each group need
    // their own signal.
    for (int g = 0; g < groups; ++g) {
        const QModelIndex parent = index(g, 0);
        const int leaves = rowCount(parent);
        if (leaves > 0)
            emit dataChanged(index(0, 0, parent), index(leaves - 1, ColumnCount - 1, parent));
    }
}

void DuplicateOutlineModel::aboutToReorder()
{
    emit layoutAboutToBeChanged();
}

// Call after aboutToReorder() and the sort. The nodes must still be the same ones, since the
// pointers in the old indexes are used to find the new rows.
void DuplicateOutlineModel::reordered()
{
    // Every persistent index follows its node to its new row.
    m_rowsValid = false;
    const QModelIndexList old = persistentIndexList();
    QModelIndexList now;
    now.reserve(old.size());
    for (const QModelIndex& i : old)
        now << indexOf(static_cast<TreeNode*>(i.internalPointer()), i.column());
    changePersistentIndexList(old, now);
    emit layoutChanged();
}

QModelIndex DuplicateOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!m_root || column < 0 || column >= ColumnCount || row < 0)
        return {};
    if (!parent.isValid()) {
        if (row >= m_root->numberOfChildren())
            return {};
        return createIndex(row, column, m_root->childAtIndex(row).get());
    }
    // Children hang under column 0 alone, which rowCount() and parent() keep to as well; Qt's item
    // views expect this.
    if (parent.column() != 0)
        return {};
    TreeNode* group = nodeAt(parent);
    if (!group || simpleData(group)->isLeaf || row >= group->numberOfChildren())
        return {};
    return createIndex(row, column, group->childAtIndex(row).get());
}

QModelIndex DuplicateOutlineModel::parent(const QModelIndex& child) const
{
    TreeNode* node = nodeAt(child);
    // Shown groups are top level and get an invalid parent, because the root itself has no index.
    if (!node || !m_root || groupRow(node) >= 0)
        return {};
    return indexOf(node->nodeParent().get(), 0);
}

int DuplicateOutlineModel::rowCount(const QModelIndex& parent) const
{
    if (!m_root)
        return 0;
    if (!parent.isValid())
        return int(m_root->numberOfChildren());
    if (parent.column() != 0)
        return 0;
    TreeNode* node = nodeAt(parent);
    return node && !simpleData(node)->isLeaf ? int(node->numberOfChildren()) : 0;
}

int DuplicateOutlineModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QIcon DuplicateOutlineModel::iconFor(const SimpleNodeData& data) const
{
    // "type:pdf" is looked up as the name "x.pdf", which carries just the extension; other text
    // that is not empty goes to fileIcon() as it is.
    if (data.iconRep.startsWith(QLatin1String("type:")))
        return DesktopIcons::iconForName(QStringLiteral("x.") + data.iconRep.mid(5), false);
    if (data.iconRep.isEmpty())
        return DesktopIcons::iconForName(QString(), false);
    return DesktopIcons::fileIcon(data.iconRep);
}

QVariant DuplicateOutlineModel::data(const QModelIndex& index, int role) const
{
    const SimpleNodeData* d = simpleData(nodeAt(index));
    if (!d)
        return {};
    const int column = index.column();
    if (role == Qt::ToolTipRole)
        return d->name;
    // The search results name a leaf by its full path but a group by a display name, so groups
    // offer nothing to open.
    if (role == ListKeys::OpenPathRole)
        return d->isLeaf ? d->name : QString();
    if (role == Qt::DecorationRole) {
        if (column == Checkbox) {
            // For a leaf selectNum is a flag. For a group 0 means none, 1 all and 2 some of its
            // copies.
            const QString image = d->isLeaf           ? (d->selectNum ? "checkbox-checked" : "checkbox-unsel")
                                  : d->selectNum == 2 ? "checkbox-halfchecked"
                                  : d->selectNum == 1 ? "checkbox-checked"
                                                      : "checkbox-unsel";
            return ImageLib::pixmap(image, {16, 16}); // the list's delegate centres it in the cell
        }
        if (column == NameColumn)
            return iconFor(*d);
        return {};
    }
    if (role == Qt::UserRole && column == Checkbox)
        return d->selectNum;
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case NameColumn:
        return d->name;
    case AllSelectNum:
        if (d->isLeaf)
            return QString();
        // A group with none or all of its copies checked shows 0/n or n/n.
        if (d->selectNum == 0 || d->selectNum == 1) {
            // With three copies this gives 0/3 or 3/3; a partly checked group shows the text
            // stored in its node instead.
            const qsizetype n = nodeAt(index)->numberOfChildren();
            return QStringLiteral("%1/%2").arg(d->selectNum ? n : 0).arg(n);
        }
        return d->showSelectNumStr;
    case FileSize:
        return CommUti::convertVolSpace(d->size(m_measure));
    case ModifyDate:
        if (!d->isLeaf || !d->ModificationDate.isValid())
            return QString();
        {
            const QDateTime local = d->ModificationDate.toLocalTime();
            return QLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   QLocale().toString(local.time(), QLocale::ShortFormat);
        }
    default:
        return {};
    }
}

QVariant DuplicateOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn:
        return QStringLiteral("名称");
    case AllSelectNum:
        return QStringLiteral("已选");
    case FileSize:
        return QStringLiteral("大小");
    case ModifyDate:
        return QStringLiteral("修改日期");
    default:
        return QString();
    }
}

Qt::ItemFlags DuplicateOutlineModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    // Rows are enabled but neither selectable nor checkable for Qt; the check mark is a decoration
    // from data().
    if (simpleData(nodeAt(index))->isLeaf)
        f |= Qt::ItemNeverHasChildren;
    return f;
}

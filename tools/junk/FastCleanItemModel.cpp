/*
 * Shows the detailChildren of one category node as a flat table, reading the nodes afresh on each
 * data() call instead of copying them. Because nothing is copied, setCategory() and reload() both
 * announce a full model reset, which makes attached views drop their indexes and ask again. data()
 * finds its node through the range check in item() and takes its type icons from a cache filled on
 * first use.
 */
#include "tools/junk/FastCleanItemModel.h"

#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"

#include <QApplication>
#include <QStyle>

QString FastCleanItemModel::identifier(int column)
{
    switch (column) {
    case CheckBox:
        return QStringLiteral("CheckBox");
    case Name:
        return QStringLiteral("Name");
    case Size:
        return QStringLiteral("Size");
    default:
        return {};
    }
}

void FastCleanItemModel::setCategory(TCTreeNodePtr category)
{
    // The node is swapped inside the reset, so no view pairs the old row count with the new items.
    beginResetModel();
    m_category = std::move(category);
    endResetModel();
}

// Null without a category or outside the list: with 3 items, rows 0 to 2 give a node and row 3
// gives null.
TCTreeNodePtr FastCleanItemModel::item(int row) const
{
    if (!m_category || row < 0 || row >= m_category->detailChildren.size())
        return nullptr;
    return m_category->detailChildren.at(row);
}

void FastCleanItemModel::reload()
{
    beginResetModel();
    endResetModel();
}

int FastCleanItemModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells have no children in a table.
    return parent.isValid() || !m_category ? 0 : int(m_category->detailChildren.size());
}

int FastCleanItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FastCleanItemModel::data(const QModelIndex& index, int role) const
{
    const TCTreeNodePtr node = index.isValid() ? item(index.row()) : nullptr;
    if (!node)
        return {};
    switch (index.column()) {
    // Only selectState 1 counts as checked; any other value draws the empty box.
    case CheckBox:
        if (role == Qt::DecorationRole)
            return ImageLib::pixmap(node->selectState == 1 ? QStringLiteral("checkbox-checked")
                                                           : QStringLiteral("checkbox-unsel"),
                                    QSize(16, 16));
        if (role == Qt::AccessibleTextRole)
            return node->selectState == 1 ? QStringLiteral("checked") : QStringLiteral("unchecked");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return node->title;
        if (role == Qt::DecorationRole)
            return iconFor(node->image);
        if (role == Qt::ToolTipRole || role == ListKeys::OpenPathRole)
            return node->path;
        break;
    case Size:
        if (role == Qt::DisplayRole)
            return node->size;
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant FastCleanItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return {};
    if (role == Qt::UserRole)
        return identifier(section);
    if (role == Qt::DisplayRole)
        return section == Name   ? QStringLiteral("名称")
               : section == Size ? QStringLiteral("大小")
                                 : QString();
    return {};
}

// Fallback icons are cached too, so the theme is searched once per name; m_icons is mutable
// because the const data() ends up here.
QIcon FastCleanItemModel::iconFor(const QString& name) const
{
    auto it = m_icons.constFind(name);
    if (it != m_icons.constEnd())
        return *it;
    // The desktop's icon for the type when its theme has one, else the style's file or folder.
    QIcon icon = QIcon::fromTheme(name);
    if (icon.isNull()) {
        // Any other name gets the file icon, so "inode-symlink" does when the theme lacks it.
        const bool folder = name == QLatin1String("inode-directory");
        icon = QApplication::style()->standardIcon(folder ? QStyle::SP_DirIcon : QStyle::SP_FileIcon);
    }
    m_icons.insert(name, icon);
    return icon;
}

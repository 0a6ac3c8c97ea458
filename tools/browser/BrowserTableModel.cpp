/*
 * Feeds one flat table from a shared list of nodes, in either of two layouts chosen by m_kind. A
 * view asks data() for each cell: the first column turns the node's tick state into artwork, the
 * others turn its name, icon and value into text and pictures. setRows swaps the list and resets
 * the views, while reload only announces that nodes were edited in place, so whoever edits a node
 * has to call it afterwards.
 */
#include "tools/browser/BrowserTableModel.h"

#include "tools/browser/BrowserCatalogue.h"
#include "widgets/ImageLib.h"

#include <QFileInfo>

void BrowserTableModel::setRows(QList<BrowerObjPtr> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void BrowserTableModel::reload()
{
    // With no rows the last index would be row -1, so nothing is sent. Three browsers give the
    // range (0,0) to (2,1).
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int BrowserTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int BrowserTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_kind == Browsers ? int(BrowserColumnCount) : int(CategoryColumnCount);
}

QString BrowserTableModel::checkImage(int isSelect)
{
    switch (isSelect) {
    case 0:
        return QStringLiteral("checkbox-unsel");
    case 2:
        return QStringLiteral("checkbox-halfchecked");
    default:
        return QStringLiteral("checkbox-checked");
    }
}

QIcon BrowserTableModel::browserIcon(const QString& iconName) const
{
    // Each name is resolved once, fallback included, so later paints skip the file checks.
    auto it = m_icons.find(iconName);
    if (it == m_icons.end()) {
        QIcon icon;
        // An absolute path must be an existing file; a relative name is looked up in the icon
        // theme. An empty name or a failed lookup leaves the icon null and ends at ic_internet.
        if (QFileInfo(iconName).isAbsolute() && QFileInfo(iconName).isFile())
            icon = QIcon(iconName);
        else if (!iconName.isEmpty() && !QFileInfo(iconName).isAbsolute())
            icon = QIcon::fromTheme(iconName);
        if (icon.isNull())
            icon = ImageLib::icon(QStringLiteral("ic_internet"));
        it = m_icons.insert(iconName, icon);
    }
    return *it;
}

QVariant BrowserTableModel::data(const QModelIndex& index, int role) const
{
    // Past this check the row lies within m_rows, so at() below cannot go out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const BrowerObj& node = *m_rows.at(index.row());
    const bool tickColumn = index.column() == 0;
    if (tickColumn) {
        // A category is never drawn half checked: any state but 0 is passed on as 1. A browser's 2
        // goes through unchanged.
        if (role == Qt::DecorationRole)
            return ImageLib::icon(checkImage(m_kind == Categories && node.isSelect != 0 ? 1 : node.isSelect));
        if (role == Qt::AccessibleTextRole)
            return checkImage(node.isSelect);
        return {};
    }
    if (m_kind == Browsers) {
        if (role == Qt::DisplayRole)
            return QString(node.name).replace(QLatin1String(".app"), QLatin1String(" "));
        if (role == Qt::DecorationRole)
            return browserIcon(node.iconName);
        return {};
    }
    if (index.column() == SName) {
        if (role == Qt::DisplayRole)
            return BrowserCatalogue::labelWithKey(node.name);
        if (role == Qt::DecorationRole && !node.iconName.isEmpty())
            return ImageLib::icon(node.iconName);
        return {};
    }
    if (role == Qt::DisplayRole)
        return node.size;
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant BrowserTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    if (m_kind == Browsers)
        return section == FName ? QStringLiteral("浏览器") : QString();
    switch (section) {
    case SName:
        return QStringLiteral("项目");
    case SSize:
        return QStringLiteral("大小");
    default:
        return QString();
    }
}

Qt::ItemFlags BrowserTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

/*
 * Holds the rows of running applications for a table view and keeps them sorted in place. setRows
 * and sort both go through sortRows, so rows that arrive later fall into the order chosen last.
 * Ticks are part of the rows and are changed through the model, which then tells the views; icons
 * are looked up once and cached.
 */
#include "tools/processes/TaskManagerModel.h"

#include "common/CommUti.h"
#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"

#include <algorithm>

void TaskManagerModel::setRows(QList<TaskManagerInfo> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    sortRows();
    endResetModel();
}

void TaskManagerModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_sortColumn = column;
    m_sortOrder = order;
    sortRows();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TaskManagerModel::sortRows()
{
    // Without a chosen column the system's order stays; ties keep it too.
    auto less = [this](const TaskManagerInfo& a, const TaskManagerInfo& b) {
        switch (m_sortColumn) {
        case ChcekBox:
            // false sorts before true, so ascending order puts the unticked rows first.
            return a.bIsSelected < b.bIsSelected;
        case Name:
            return QString::localeAwareCompare(a.name, b.name) < 0;
        case Size:
            return a.memSize < b.memSize;
        default:
            return false;
        }
    };
    // Descending order swaps the arguments instead of negating the result: a negated less would be
    // true for equal rows, which std::stable_sort does not allow.
    if (m_sortOrder == Qt::AscendingOrder)
        std::stable_sort(m_rows.begin(), m_rows.end(), less);
    else
        std::stable_sort(m_rows.begin(), m_rows.end(),
                         [&](const auto& a, const auto& b) { return less(b, a); });
}

// The rows are not sorted again here, so a row stays where it was clicked even when the list is
// ordered by tick.
void TaskManagerModel::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_rows.size())
        return;
    m_rows[row].bIsSelected = selected;
    emit dataChanged(index(row, ChcekBox), index(row, ChcekBox));
}

void TaskManagerModel::setAllSelected(bool selected)
{
    for (TaskManagerInfo& r : m_rows)
        r.bIsSelected = selected;
    // An empty list has no last row: the second index would be asked for row -1.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, ChcekBox), index(int(m_rows.size()) - 1, ChcekBox));
}

qsizetype TaskManagerModel::selectedCount() const
{
    return std::count_if(m_rows.begin(), m_rows.end(), [](const TaskManagerInfo& r) { return r.bIsSelected; });
}

int TaskManagerModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int TaskManagerModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QIcon TaskManagerModel::iconFor(const TaskManagerInfo& info) const
{
    // The line break keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // share one key. Entries stay for the life of the model, since nothing removes them.
    const QString key = info.app.iconName + QLatin1Char('\n') + info.app.executablePath;
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, DesktopIcons::appIcon(info.app.iconName, info.app.executablePath));
    return *it;
}

QVariant TaskManagerModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TaskManagerInfo& r = m_rows.at(index.row());
    switch (index.column()) {
    case ChcekBox:
        if (role == Qt::DecorationRole)
            return ImageLib::icon(r.bIsSelected ? QStringLiteral("checkbox-checked") : QStringLiteral("checkbox-unsel"));
        if (role == Qt::AccessibleTextRole)
            return r.bIsSelected ? QStringLiteral("checked") : QStringLiteral("unchecked");
        break;
    case Name:
        if (role == Qt::DisplayRole)
            return QString(r.name).remove(QStringLiteral(".app"));
        if (role == Qt::DecorationRole)
            return iconFor(r);
        if (role == Qt::ToolTipRole)
            return r.app.executablePath;
        break;
    case Size:
        // memSize is a float, which holds every whole number of bytes exactly up to 2^24 =
        // 16777216; larger sizes may be rounded.
        if (role == Qt::DisplayRole)
            return CommUti::longlongDiskSize(qint64(r.memSize));
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant TaskManagerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("名称");
    case Size:
        return QStringLiteral("内存");
    default:
        return QString();
    }
}

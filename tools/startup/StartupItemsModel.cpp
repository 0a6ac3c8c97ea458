/*
 * Presents the shared row records to a table view as four columns. setRows() replaces the list
 * inside a model reset, while ticks are changed directly in the records, so whoever changes them
 * must call ticksChanged() afterwards to get the boxes redrawn.
 */
#include "tools/startup/StartupItemsModel.h"

#include "widgets/AppAppearance.h"
#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"

#include <QColor>

void StartupItemsModel::setRows(QList<ASLoginStartItemPtr> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void StartupItemsModel::ticksChanged()
{
    // With no rows the last index would be row -1, which is invalid.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, Hide), index(int(m_rows.size()) - 1, Hide));
}

int StartupItemsModel::rowCount(const QModelIndex& parent) const
{
    // A table has no children, so a valid parent has to report zero rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int StartupItemsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon StartupItemsModel::iconFor(const ASLoginStartItem& row) const
{
    // The icon depends on both image and path, so both form the key, with a line break between
    // them to keep the parts apart. Entries outlast setRows(), which spares a lookup when the list
    // is read again.
    const QString key = row.image + QLatin1Char('\n') + row.path;
    auto it = m_icons.find(key);
    if (it == m_icons.end())
        it = m_icons.insert(key, DesktopIcons::appIcon(row.image, row.path));
    return *it;
}

QVariant StartupItemsModel::data(const QModelIndex& index, int role) const
{
    // Rejects rows outside the current list, so m_rows.at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ASLoginStartItem& r = *m_rows.at(index.row());
    // Comes before the switch so that a row that is off or not manageable is quiet in the Remove
    // column too, ahead of the accent colour there.
    if (role == Qt::ForegroundRole && (!r.enabled || !r.managed))
        return AppAppearance::color(AppAppearance::Tone::Quiet);
    switch (index.column()) {
    case Name:
        if (role == Qt::DisplayRole)
            return r.note.isEmpty() ? r.name : r.name + QStringLiteral("  (") + r.note + QLatin1Char(')');
        if (role == Qt::DecorationRole)
            return iconFor(r);
        if (role == Qt::ToolTipRole)
            return r.source.isEmpty() || r.source == r.path ? r.path : r.path + QLatin1Char('\n') + r.source;
        break;
    case Kind:
        if (role == Qt::DisplayRole)
            return r.subName;
        break;
    case Hide:
        if (role == Qt::DecorationRole)
            return ImageLib::icon(r.bIsSelected ? QStringLiteral("checkbox-checked")
                                                : QStringLiteral("checkbox-unsel"));
        if (role == Qt::AccessibleTextRole)
            return r.bIsSelected ? QStringLiteral("checked") : QStringLiteral("unchecked");
        break;
    case Remove:
        // A row that is not manageable shows no remove text, matching the controller, which
        // ignores clicks on that cell.
        if (role == Qt::DisplayRole && r.managed)
            return QStringLiteral("移除");
        if (role == Qt::ForegroundRole)
            return AppAppearance::color(AppAppearance::Tone::AccentText);
        if (role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        break;
    default:
        break;
    }
    return {};
}

QVariant StartupItemsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name:
        return QStringLiteral("名称");
    case Kind:
        return QStringLiteral("种类");
    default:
        return QString();
    }
}

/*
 * Presents a row list owned by someone else to a table view. m_rows points at that list, while
 * m_shownRows holds the count the views were last told about, and rowCount() answers from the
 * latter. Whoever changes the list therefore calls reload(), rowAppended() or rowChanged()
 * afterwards, or the views keep the old rows. Cells are read from the records on demand, with
 * ticks and missing sizes obtained through the two callbacks.
 */
#include "tools/uninstall/UninstallTableModel.h"

#include "widgets/DesktopIcons.h"
#include "widgets/ImageLib.h"

#include <QApplication>
#include <QIcon>

#include <algorithm>

namespace {

QIcon iconOf(const AMAppItem& item)
{
    return DesktopIcons::appIcon(item.image, item.path());
}

} // namespace

QString UninstallTableModel::identifier(int column)
{
    // The order follows enum Column, whose values are the index here; a new column needs its entry
    // at the same place.
    static const char* const kIds[] = {"CheckBox", "appname",  "version",  "Size",
                                       "system",   "bundleID", "uninstall"};
    return column >= 0 && column < ColumnCount ? QLatin1String(kIds[column]) : QString();
}

UninstallTableModel::UninstallTableModel(const QList<AMAppItemPtr>* rows, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows)
{
}

void UninstallTableModel::setNameHeader(const QString& text)
{
    m_nameHeader = text;
    emit headerDataChanged(Qt::Horizontal, AppName, AppName);
}

void UninstallTableModel::setUninstallPressed(const AMAppItemPtr& item)
{
    // The press is remembered even if the record has no shown row now; only the repaint depends on
    // one.
    if (!isUninstallPressed(item))
        m_pressed.push_back(item);
    const qsizetype row = m_rows->indexOf(item);
    if (row >= 0 && row < m_shownRows)
        emit dataChanged(index(int(row), Uninstall), index(int(row), Uninstall));
}

bool UninstallTableModel::isUninstallPressed(const AMAppItemPtr& item) const
{
    // Records are matched by pointer. An entry whose record is gone locks to null and so matches
    // no live record.
    return std::any_of(m_pressed.begin(), m_pressed.end(),
                       [&](const std::weak_ptr<AMAppItem>& p) { return p.lock() == item; });
}

void UninstallTableModel::reload()
{
    beginResetModel();
    m_shownRows = int(m_rows->size());
    endResetModel();
}

void UninstallTableModel::rowAppended()
{
    const int last = int(m_rows->size()) - 1;
    // With 5 rows shown and 8 in the list, last is 7 and rows 5 to 7 are inserted in one go. With
    // 5 still in the list, last is 4, there is no range to insert, and the model is reset instead.
    if (last < m_shownRows) {
        reload();
        return;
    }
    beginInsertRows({}, m_shownRows, last);
    m_shownRows = last + 1;
    endInsertRows();
}

void UninstallTableModel::rowChanged(int row)
{
    if (row >= 0 && row < m_shownRows)
        emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

int UninstallTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

int UninstallTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UninstallTableModel::data(const QModelIndex& index, int role) const
{
    // The second bound covers a list that has shrunk before reload() was called: m_shownRows is
    // then still the larger count.
    if (!index.isValid() || index.row() >= m_shownRows || index.row() >= m_rows->size())
        return {};
    const AMAppItemPtr& item = m_rows->at(index.row());
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole) {
            const bool ticked = m_ticked && m_ticked(item);
            return ImageLib::pixmap(ticked ? QStringLiteral("checkbox-checked")
                                           : QStringLiteral("checkbox-unsel"),
                                    QSize(16, 16), qApp->devicePixelRatio());
        }
        break;
    case AppName:
        if (role == Qt::DisplayRole)
            return item->bundleID.isEmpty() ? item->name : item->name + QLatin1Char('\n') + item->bundleID;
        if (role == Qt::DecorationRole)
            return iconOf(*item);
        if (role == Qt::ToolTipRole)
            return item->path();
        break;
    case Version:
        if (role == Qt::DisplayRole)
            return item->bundleVersion;
        break;
    case Size:
        if (role == Qt::DisplayRole) {
            // The callback is expected to set bIsGetSize, otherwise each repaint of the cell would
            // ask again; until the answer comes the cell shows the size text the record already
            // has.
            if (!item->bIsGetSize && m_sizeRequest)
                m_sizeRequest(item);
            return item->size;
        }
        break;
    case System:
        if (role == Qt::DisplayRole)
            return item->isSystemAppStr;
        break;
    case BundleID:
        if (role == Qt::DisplayRole)
            return item->bundleID;
        break;
    case Uninstall:
        if (role == Qt::DecorationRole)
            return ImageLib::pixmap(isUninstallPressed(item) ? QStringLiteral("cell_uninstall_hover")
                                                             : QStringLiteral("cell_uninstall"),
                                    QSize(60, 24), qApp->devicePixelRatio());
        break;
    default:
        break;
    }
    if (role == Qt::TextAlignmentRole && index.column() != AppName)
        return int(Qt::AlignCenter);
    return {};
}

QVariant UninstallTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case AppName:
        return m_nameHeader;
    case Version:
        return QStringLiteral("版本");
    case Size:
        return QStringLiteral("大小");
    case System:
        return QStringLiteral("系统");
    case BundleID:
        return QStringLiteral("标识符");
    default:
        return QString();
    }
}

Qt::ItemFlags UninstallTableModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

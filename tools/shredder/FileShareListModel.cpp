/*
 * Presents the shred records as a read-only table. The model holds pointers to records that the
 * controller changes, and data reads them afresh on each request, so the controller must follow a
 * changed check mark with recordChanged or allChanged, and a changed list with setRecords. Icons
 * are found by file type and cached, since views ask for them repeatedly.
 */
#include "tools/shredder/FileShareListModel.h"

#include "common/CommUti.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

FileShareListModel::FileShareListModel(QObject* parent) : QAbstractTableModel(parent) {}

void FileShareListModel::setRecords(const FileObjList& records)
{
    // The reset makes attached views forget their selection and old indexes, which could otherwise
    // point at rows that are gone.
    beginResetModel();
    m_records = records;
    endResetModel();
}

void FileShareListModel::recordChanged(int row)
{
    // Only the check box cell is announced, as nothing else in the row depends on the mark. A row
    // outside the list is ignored.
    if (row >= 0 && row < m_records.size())
        emit dataChanged(index(row, CheckBox), index(row, CheckBox));
}

void FileShareListModel::allChanged()
{
    // With no records the last row would be -1, which has no index.
    if (!m_records.isEmpty())
        emit dataChanged(index(0, CheckBox), index(int(m_records.size()) - 1, CheckBox));
}

int FileShareListModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent yields 0, as Qt expects of a table model.
    return parent.isValid() ? 0 : int(m_records.size());
}

int FileShareListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QIcon FileShareListModel::iconFor(const FileObj& record) const
{
    static QFileIconProvider provider;
    // A directory whose type is not "Folder" goes on to the cases below and can get an icon of its
    // own.
    if (record.isDir && record.type == QLatin1String("Folder"))
        return provider.icon(QAbstractFileIconProvider::Folder);
    // The icon is taken from the item itself and stays out of the cache, where one app's icon
    // would serve for all.
    if (record.type == QLatin1String("app"))
        return provider.icon(QFileInfo(record.url));
    // Lower case lets "PDF" and "pdf" share one cache entry.
    const QString ext = record.type.toLower();
    auto it = m_iconCache.constFind(ext);
    if (it != m_iconCache.constEnd())
        return *it;
    // A made-up name such as "x.pdf" is matched by its extension alone, so the real file is not
    // opened.
    const QMimeType mime =
        QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + ext, QMimeDatabase::MatchExtension);
    // The provider's general file icon stands in when the theme has none for this type.
    const QIcon icon = QIcon::fromTheme(mime.iconName(), provider.icon(QAbstractFileIconProvider::File));
    m_iconCache.insert(ext, icon);
    return icon;
}

QVariant FileShareListModel::data(const QModelIndex& index, int role) const
{
    // Foreign, invalid and out-of-range indexes end here, so the record lookup below stays within
    // the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileObj& r = *m_records.at(index.row());
    switch (index.column()) {
    case CheckBox:
        if (role == Qt::DecorationRole)
            return ImageLib::icon(r.isSelect ? QStringLiteral("checkbox-checked")
                                             : QStringLiteral("checkbox-unsel"));
        if (role == SelectedRole)
            return r.isSelect;
        break;
    case Name:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return r.name;
        if (role == ListKeys::OpenPathRole)
            return QString::fromLocal8Bit(r.pathBytes());
        if (role == Qt::DecorationRole)
            return iconFor(r);
        break;
    case Path:
        if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
            return r.url;
        break;
    case Size:
        // A directory shows dashes in place of a size.
        if (role == Qt::DisplayRole)
            return r.isDir ? QStringLiteral("--") : CommUti::convertVolSpace(r.size);
        break;
    case Type:
        if (role == Qt::DisplayRole)
            return r.type;
        break;
    default:
        break;
    }
    return {};
}

QVariant FileShareListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both arrays are indexed by Column and must keep its order and length: section 3 is Size and
    // gives "size" and "大小".
    static const char* const kIds[] = {"CheckBox", "name", "path", "size", "type"};
    static const char* const kTitles[] = {"", "名称", "路径", "大小", "类型"};
    if (role == IdentifierRole)
        return QString::fromLatin1(kIds[section]);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags FileShareListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // The rows are not user-checkable for Qt; the controller flips the mark when the cell is
    // clicked.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // rows highlight; nothing is edited
}

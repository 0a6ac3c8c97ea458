#pragma once
// The rows of the shred list: one per record, columns "CheckBox", "name", "path", "size" and
// "type". The model shares the controller's records and is told when they change. UI thread.

#include "tools/shredder/FileObj.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class FileShareListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox, Name, Path, Size, Type, ColumnCount };
    // The column identifiers, as header data under this role.
    static constexpr int IdentifierRole = Qt::UserRole + 1;
    // Whether a row is checked (the check box itself is drawn as an image).
    static constexpr int SelectedRole = Qt::UserRole + 2;

    explicit FileShareListModel(QObject* parent = nullptr);

    void setRecords(const FileObjList& records);
    const FileObjList& records() const { return m_records; }
    // A record's check state changed.
    void recordChanged(int row);
    void allChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QIcon iconFor(const FileObj& record) const;

    FileObjList m_records;
    mutable QHash<QString, QIcon> m_iconCache;
};

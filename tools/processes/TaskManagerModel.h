#pragma once
// The rows of the process manager: columns "ChcekBox", "Name" (icon and name without ".app")
// and "Size" (resident memory). Main thread only.

#include "tools/processes/TaskManagerInfo.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class TaskManagerModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ChcekBox, Name, Size, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    const QList<TaskManagerInfo>& rows() const { return m_rows; }
    void setRows(QList<TaskManagerInfo> rows);
    void setSelected(int row, bool selected);
    void setAllSelected(bool selected);
    qsizetype selectedCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // Rows by a column, kept through later row sets; column -1 keeps the system's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QIcon iconFor(const TaskManagerInfo& info) const;
    void sortRows();

    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    QList<TaskManagerInfo> m_rows;
    mutable QHash<QString, QIcon> m_icons;
};

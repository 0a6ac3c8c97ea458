#pragma once
// The rows of the startup-items table: name with icon, kind, tick box and a remove button per
// row. Shares the controller's records; UI thread.

#include "tools/startup/ASLoginStartItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class StartupItemsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Name, Kind, Hide, Remove, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(QList<ASLoginStartItemPtr> rows);
    const QList<ASLoginStartItemPtr>& rows() const { return m_rows; }
    // Redraws the tick boxes after a change of the records' selection.
    void ticksChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QIcon iconFor(const ASLoginStartItem& row) const;

    QList<ASLoginStartItemPtr> m_rows;
    mutable QHash<QString, QIcon> m_icons;
};

#pragma once
// The item list of one junk category: columns "CheckBox" (the item's selection image), "Name"
// (its type icon and title) and "Size" (its size text). Reads the category node it is given;
// reload() after the selection or the items changed. UI thread.

#include "tools/junk/TCTreeNode.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class FastCleanItemModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CheckBox = 0, Name, Size, ColumnCount };
    // Each column's identifier, as its header's Qt::UserRole.
    static QString identifier(int column);

    using QAbstractTableModel::QAbstractTableModel;

    void setCategory(TCTreeNodePtr category);
    TCTreeNodePtr category() const { return m_category; }
    TCTreeNodePtr item(int row) const;
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QIcon iconFor(const QString& name) const;

    TCTreeNodePtr m_category;
    mutable QHash<QString, QIcon> m_icons;
};

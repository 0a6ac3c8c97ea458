#pragma once
// The two tables of the browser cleaner: the browsers (columns "FSelect" tick, "FName" icon and
// name with ".app" shown as a space) or the categories of one browser ("SSelect" tick, "SName"
// icon and label, "SSize" value). Rows are the controller's nodes, shared. UI thread.

#include "tools/browser/BrowerObj.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>

class BrowserTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Kind { Browsers, Categories };
    enum BrowserColumn { FSelect, FName, BrowserColumnCount };
    enum CategoryColumn { SSelect, SName, SSize, CategoryColumnCount };

    explicit BrowserTableModel(Kind kind, QObject* parent = nullptr)
        : QAbstractTableModel(parent), m_kind(kind)
    {
    }

    const QList<BrowerObjPtr>& rows() const { return m_rows; }
    void setRows(QList<BrowerObjPtr> rows);
    // Redraws every row (the nodes changed in place).
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The artwork of a tick state.
    static QString checkImage(int isSelect);

private:
    QIcon browserIcon(const QString& iconName) const;

    Kind m_kind;
    QList<BrowerObjPtr> m_rows;
    mutable QHash<QString, QIcon> m_icons;
};

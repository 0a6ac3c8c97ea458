#pragma once
// Draws a list's cells with their artwork as it is: the style would tint a selected row's
// icons with the highlight colour, which hid the check boxes of the focused row. The focused row
// shows by its highlight, without a focus box around the one cell last clicked. The check-box
// column's box is drawn centred in its cell at the select-all box's size, so a header's
// select-all box placed by placeSelectAll (ListTable.h) sits right above the rows' boxes.

#include <QStyledItemDelegate>

class ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit ListItemDelegate(QObject* parent = nullptr, int checkColumn = -1)
        : QStyledItemDelegate(parent), m_checkColumn(checkColumn)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int m_checkColumn;
};

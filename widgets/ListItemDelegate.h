#pragma once
// Draws a list's cells with their artwork as it is: the style would tint a selected row's
// icons with the highlight colour, which hid the check boxes of the focused row. The focused row
// shows by its highlight, without a focus box around the one cell last clicked.

#include <QStyledItemDelegate>

class ListItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

#include "widgets/ListItemDelegate.h"

void ListItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The focused row shows by its highlight and the list's ring; no box around a single cell.
    option->state &= ~QStyle::State_HasFocus;
    if (!(option->state & QStyle::State_Selected) || option->icon.isNull())
        return;
    // The selected mode gets the normal pixmaps.
    const QIcon normal = option->icon;
    QIcon shown;
    const qreal ratio = option->widget ? option->widget->devicePixelRatioF() : 1.0;
    const QPixmap pm = normal.pixmap(option->decorationSize, ratio, QIcon::Normal);
    shown.addPixmap(pm, QIcon::Normal);
    shown.addPixmap(pm, QIcon::Selected);
    option->icon = shown;
}

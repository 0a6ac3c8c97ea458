/*
 * Adjusts the style option Qt prepares for a cell, then lets the style draw it. Both paths in
 * paint go through initStyleOption, directly for the check column and by the base class's virtual
 * call for the others, so the focus and icon changes made there reach each cell.
 */
#include "widgets/ListItemDelegate.h"

#include "widgets/SelectAllButton.h"

#include <QApplication>
#include <QPainter>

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
    // With the same pixmap stored for Selected, the icon has no need to derive a tinted one from
    // Normal.
    const QPixmap pm = normal.pixmap(option->decorationSize, ratio, QIcon::Normal);
    shown.addPixmap(pm, QIcon::Normal);
    shown.addPixmap(pm, QIcon::Selected);
    option->icon = shown;
}

void ListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.column() != m_checkColumn) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QIcon box = opt.icon;
    opt.icon = QIcon();
    opt.text.clear();
    // With icon and text gone the style draws just the background, selection included, and the box
    // can be placed by hand below.
    opt.features &= ~(QStyleOptionViewItem::HasDecoration | QStyleOptionViewItem::HasDisplay);
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget); // the row's background
    if (box.isNull())
        return;
    box.paint(painter, QStyle::alignedRect(opt.direction, Qt::AlignCenter, SelectAllButton::kSize, option.rect));
}

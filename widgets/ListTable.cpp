#include "widgets/ListTable.h"

#include "widgets/AlignedHeader.h"
#include "widgets/AppStyle.h"
#include "widgets/ListItemDelegate.h"
#include "widgets/ListKeys.h"

#include <QHeaderView>
#include <QTableView>
#include <QTreeView>

namespace {

QFont pixels(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

} // namespace

ListKeys* setUpListView(QAbstractItemView* view, int checkColumn, QAbstractButton* removeButton)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        if (!qobject_cast<AlignedHeader*>(tree->header()))
            tree->setHeader(new AlignedHeader(Qt::Horizontal, tree));
        tree->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        tree->header()->setFont(pixels(12));
    }
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAlternatingRowColors(true);
    view->setItemDelegate(new ListItemDelegate(view));
    AppStyle::markList(view); // frame and column titles: drawn by the app's style
    for (QHeaderView* header : view->findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly))
        header->setFrameShape(QFrame::StyledPanel);
    return new ListKeys(view, checkColumn, removeButton);
}

ListKeys* setUpListTable(QTableView* table, int rowHeight, int checkColumn, QAbstractButton* removeButton)
{
    if (!qobject_cast<AlignedHeader*>(table->horizontalHeader()))
        table->setHorizontalHeader(new AlignedHeader(Qt::Horizontal, table));
    ListKeys* keys = setUpListView(table, checkColumn, removeButton);
    table->setShowGrid(false);
    table->setIconSize(QSize(20, 20));
    table->setFont(pixels(13));
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = table->horizontalHeader();
    header->setFont(pixels(12));
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return keys;
}

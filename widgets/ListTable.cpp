#include "widgets/ListTable.h"

#include "widgets/AlignedHeader.h"
#include "widgets/AppAppearance.h"
#include "widgets/ListItemDelegate.h"
#include "widgets/ListKeys.h"

#include <QTableView>
#include <QTreeView>

namespace {

QFont pixels(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

// Colours come from the palette and the look's tones, so the lists follow the light or dark look.
const char* kListStyle =
    "QAbstractItemView { border: 1px solid palette(midlight); color: palette(text);"
    " background: palette(base); alternate-background-color: palette(alternate-base); }"
    "QAbstractItemView:focus { border: 1px solid {focus}; }"
    "QAbstractItemView::item:selected { background: palette(highlight); color: palette(highlighted-text); }"
    "QHeaderView::section { background: palette(base); border: none;"
    " border-bottom: 1px solid palette(midlight); color: palette(text); padding: 4px; }";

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
    AppAppearance::setSheet(view, QString::fromLatin1(kListStyle));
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

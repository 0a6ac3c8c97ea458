#include "widgets/ListTable.h"

#include <QHeaderView>
#include <QTableView>

namespace {
QFont pixels(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}
} // namespace

void setUpListTable(QTableView* table, int rowHeight)
{
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setFocusPolicy(Qt::NoFocus);
    table->setAlternatingRowColors(true);
    table->setIconSize(QSize(20, 20));
    table->setFont(pixels(13));
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    QHeaderView* header = table->horizontalHeader();
    header->setFont(pixels(12));
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setStyleSheet(
        QStringLiteral("QTableView { border: 1px solid rgb(225,225,225); color: rgb(68,68,68);"
                       " alternate-background-color: rgb(248,248,248); }"
                       "QTableView::item:selected { background: rgb(232,245,231); color: rgb(68,68,68); }"
                       "QHeaderView::section { background: white; border: none;"
                       " border-bottom: 1px solid rgb(225,225,225); color: rgb(102,102,102);"
                       " padding: 4px; }"));
}

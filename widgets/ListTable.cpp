/*
 * Gives tables and outlines one look and behaviour, and keeps a select-all box lined up with a
 * header column. setUpListTable first installs its header, then passes through setUpListView for
 * the shared settings and adds the table's own. placeSelectAll binds to the header present when it
 * is called, so it has to come after the set-up, which may replace that header.
 */
#include "widgets/ListTable.h"

#include "widgets/AlignedHeader.h"
#include "widgets/AppStyle.h"
#include "widgets/ListItemDelegate.h"
#include "widgets/ListKeys.h"
#include "widgets/SelectAllButton.h"

#include <QEvent>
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

// Moves the select-all box whenever its header's layout changes.
class SelectAllPlacer : public QObject {
public:
    // Being a child of the box, the placer goes away with it, and its connections and event filter
    // go too.
    SelectAllPlacer(SelectAllButton* box, QAbstractItemView* view, QHeaderView* header, int column)
        : QObject(box), m_box(box), m_view(view), m_header(header), m_column(column)
    {
        connect(header, &QHeaderView::sectionResized, this, &SelectAllPlacer::place);
        connect(header, &QHeaderView::sectionMoved, this, &SelectAllPlacer::place);
        connect(header, &QHeaderView::geometriesChanged, this, &SelectAllPlacer::place);
        // Vertical centring uses the viewport's height, so its resize events are watched too.
        header->viewport()->installEventFilter(this);
        place();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place();
        return QObject::eventFilter(watched, event);
    }

    void place()
    {
        int left = m_header->sectionViewportPosition(m_column);
        int width = m_header->sectionSize(m_column);
        // An outline's top-level rows start after the root's indentation in its tree column.
        if (auto* tree = qobject_cast<QTreeView*>(m_view)) {
            // treePosition is -1 until a column is set, which means the tree sits in whichever
            // column is visually first.
            const int treeColumn = tree->treePosition() >= 0 ? tree->treePosition() : m_header->logicalIndex(0);
            if (tree->rootIsDecorated() && m_column == treeColumn) {
                left += tree->indentation();
                width -= tree->indentation();
            }
        }
        // For a section at 0 and 60 wide, with an indentation of 20, left is 20 and width 40, so a
        // box 16 wide lands at x = 32.
        m_box->move(left + (width - m_box->width()) / 2, (m_header->viewport()->height() - m_box->height()) / 2);
    }

private:
    SelectAllButton* m_box;
    QAbstractItemView* m_view;
    QHeaderView* m_header;
    int m_column;
};

} // namespace

ListKeys* setUpListView(QAbstractItemView* view, int checkColumn, QAbstractButton* removeButton)
{
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        // An AlignedHeader that is already there is kept, with its section sizes.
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
    // A view does not own its delegate, so the view is passed as parent to have the delegate
    // deleted along with it.
    view->setItemDelegate(new ListItemDelegate(view, checkColumn));
    AppStyle::markList(view); // frame and column titles: drawn by the app's style
    // A header lies flush inside the list's frame, so its boxes line up with the rows'.
    for (QHeaderView* header : view->findChildren<QHeaderView*>(Qt::FindDirectChildrenOnly))
        header->setFrameShape(QFrame::NoFrame);
    return new ListKeys(view, checkColumn, removeButton);
}

ListKeys* setUpListTable(QTableView* table, int rowHeight, int checkColumn, QAbstractButton* removeButton)
{
    // This has to precede setUpListView, whose loop removes the frame from the headers it finds at
    // that moment.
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

void placeSelectAll(SelectAllButton* box, QAbstractItemView* view, int checkColumn)
{
    QHeaderView* header = nullptr;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    else if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    if (!header)
        return;
    // Section positions are in viewport coordinates, so the viewport must be the parent; changing
    // the parent hides the box, hence the show that follows.
    box->setParent(header->viewport());
    box->show();
    new SelectAllPlacer(box, view, header, checkColumn);
}

#pragma once
// The one look and keyboard of every list of rows (tables and outlines): whole-row single
// selection in the app's colours that keeps the rows' artwork (check boxes) visible, no editing,
// no grid, alternating rows, 13-px text under a 12-px header whose titles sit where their values
// do, a visible focus, and the shared keys of ListKeys. Columns stay the caller's. UI thread.
//
// Call right after creating the view and setting its model, before sizing the header's
// sections or placing anything on the header: a table gets a header of its own.

class QAbstractButton;
class QHeaderView;
class SelectAllButton;
class QAbstractItemView;
class QTableView;
class ListKeys;

// The look and keys of any list. checkColumn: the column whose click ticks a row (-1: none);
// removeButton: the button that removes the ticked rows (may be set later through the keys).
ListKeys* setUpListView(QAbstractItemView* view, int checkColumn = -1,
                        QAbstractButton* removeButton = nullptr);

// A table: the shared look with its header and row height.
ListKeys* setUpListTable(QTableView* table, int rowHeight, int checkColumn = -1,
                         QAbstractButton* removeButton = nullptr);

// Puts a list's select-all box on its header, right above the rows' boxes of checkColumn (drawn
// centred in their cells, after an outline's indentation), and keeps it there as the columns
// move or resize.
void placeSelectAll(SelectAllButton* box, QAbstractItemView* view, int checkColumn);

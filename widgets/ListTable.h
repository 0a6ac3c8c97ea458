#pragma once
// The look every list of rows shares (running applications, login items): whole-row single
// selection, no editing, no grid, alternating rows in the app's colours, 13-px rows text under a
// 12-px header aligned with its values. Columns stay the caller's. UI thread.

class QTableView;

void setUpListTable(QTableView* table, int rowHeight);

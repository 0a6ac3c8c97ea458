#pragma once
// The size map of a folder: squarified rectangles, one per item, areas proportional to sizes in the
// measure the tree is ordered by, with the content of big enough folders nested inside their own
// rectangle. A pure function of the tree and the bounds (no widgets), so the map can be redrawn from
// the live tree as it grows.
//
// The layout is breadth first and stops at a cell budget: the biggest items get their rectangles
// first, and what is left of a folder (items too small to see, or past the budget) becomes one
// merged cell. Drawing cost is therefore bounded whatever the size of the tree.

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QtGlobal>

class FileNode;

namespace Treemap {

// Rectangles filling bounds for weights given largest first, all positive; rectangle i has the
// area weights[i] / sum(weights) of bounds. Rows are chosen so that rectangles stay close to
// squares.
QList<QRectF> squarify(const QList<double>& weights, const QRectF& bounds);

// What a cell's colour says.
enum class FileKind { Folder, Other, Image, Video, Audio, Archive, Document, Code, Program, Merged };
FileKind kindOf(const QByteArray& name, bool isDirectory);

struct Cell {
    QRectF rect;
    const FileNode* node = nullptr;   // null for a merged cell
    const FileNode* folder = nullptr; // the folder whose content the cell shows
    quint64 bytes = 0;
    int items = 1; // the number of items a merged cell stands for
    int depth = 0; // 0 for the items of the folder laid out
    FileKind kind = FileKind::Other;
};

struct Options {
    int maxCells = 4000;
    double minArea = 24;       // items smaller than this (square pixels) merge
    double minFolderSide = 16; // a folder shows its content when both sides are at least this
    double inset = 2;          // between a folder's frame and its content
    double header = 0;         // room kept at the top of a folder for its name
};

// The cells of the tree below folder, in bounds, parents before their content (a later cell lies
// on top of an earlier one). A folder weighs the sum of the items it lists. Deterministic for a
// given tree and bounds.
QList<Cell> layout(const FileNode& folder, const QRectF& bounds, const Options& options = {});

// The cell on top at point, or -1.
int cellAt(const QList<Cell>& cells, const QPointF& point);

} // namespace Treemap

/*
 * Turns a folder's sizes into nested rectangles for a treemap. layout() goes through the folders
 * breadth first, has squarify() divide each one's rectangle among its children, and queues the
 * child folders that are large enough to show their contents. Children left out are merged into
 * one cell. Outer cells therefore come before the cells inside them, and cellAt() relies on that
 * order.
 */
#include "tools/largefiles/TreemapLayout.h"

#include "tools/largefiles/FileNode.h"

#include <algorithm>
#include <deque>
#include <limits>

namespace Treemap {

namespace {

// Lays weights[first..last) out as one strip along the shorter side of free and takes the strip
// off free. The strip's last rectangle (and the last strip) ends exactly at the edge, so rounding
// never leaves a gap.
void layStrip(const QList<double>& areas, int first, int last, double stripArea, bool lastStrip, QRectF& free,
              QList<QRectF>& out)
{
    // A wide area gets a column at its left edge, a tall one a row at its top, so the strip runs
    // along the shorter side.
    const bool column = free.width() >= free.height();
    const double length = column ? free.height() : free.width();
    double thickness = length > 0 ? stripArea / length : 0;
    if (lastStrip)
        thickness = column ? free.width() : free.height();
    double at = column ? free.top() : free.left();
    for (int k = first; k < last; ++k) {
        double extent = thickness > 0 ? areas[k] / thickness : 0;
        if (k == last - 1)
            extent = (column ? free.bottom() : free.right()) - at;
        out.append(column ? QRectF(free.left(), at, thickness, extent)
                          : QRectF(at, free.top(), extent, thickness));
        at += extent;
    }
    if (column)
        free.setLeft(free.left() + thickness);
    else
        free.setTop(free.top() + thickness);
}

} // namespace

QList<QRectF> squarify(const QList<double>& weights, const QRectF& bounds)
{
    QList<QRectF> out;
    out.reserve(weights.size());
    double total = 0;
    for (double w : weights)
        total += w;
    // Nothing can be divided here, but callers match rectangles to weights by index, so each
    // weight still gets an empty one.
    if (weights.isEmpty() || total <= 0 || bounds.width() <= 0 || bounds.height() <= 0) {
        for (qsizetype i = 0; i < weights.size(); ++i)
            out.append(QRectF(bounds.topLeft(), QSizeF(0, 0)));
        return out;
    }

    QList<double> areas;
    areas.reserve(weights.size());
    // Scaled so that the areas add up to the area of bounds; the ratios below compare them with
    // squared side lengths.
    const double scale = bounds.width() * bounds.height() / total;
    for (double w : weights)
        areas.append(w * scale);

    QRectF free = bounds;
    const int n = int(areas.size());
    int first = 0;
    while (first < n) {
        const double side = std::min(free.width(), free.height());
        const double side2 = side * side;
        // Grow the strip while its worst aspect ratio improves.
        double stripArea = 0;
        double largest = 0;
        double smallest = std::numeric_limits<double>::max();
        double worst = std::numeric_limits<double>::max();
        int last = first;
        while (last < n) {
            const double area = stripArea + areas[last];
            const double big = std::max(largest, areas[last]);
            const double small = std::min(smallest, areas[last]);
            // Takes the worse of the largest and the smallest rectangle. With areas 6, 6, 4 and
            // side 4, the ratio is 2.67 for the first, 1.5 for the first two and 4 for all three.
            // The strip closes with two, 12 / 4 = 3 thick, each 3 by 2.
            const double ratio = (side2 <= 0 || small <= 0)
                                     ? std::numeric_limits<double>::max()
                                     : std::max(side2 * big / (area * area), area * area / (side2 * small));
            // The first item is accepted whatever its ratio, so each strip takes at least one and
            // the outer loop moves on.
            if (last > first && ratio > worst)
                break;
            worst = ratio;
            stripArea = area;
            largest = big;
            smallest = small;
            ++last;
        }
        layStrip(areas, first, last, stripArea, last == n, free, out);
        first = last;
    }
    return out;
}

FileKind kindOf(const QByteArray& name, bool isDirectory)
{
    if (isDirectory)
        return FileKind::Folder;
    const qsizetype dot = name.lastIndexOf('.');
    // No dot, a leading dot as in ".profile" and a trailing dot as in "name." all mean no
    // extension. Of several dots the last counts, so "a.tar.gz" is judged by "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return FileKind::Other;
    const QByteArray ext = name.mid(dot + 1).toLower();
    struct Group {
        FileKind kind;
        std::initializer_list<const char*> extensions;
    };
    static const Group groups[] = {
        {FileKind::Image,
         {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp", "heic", "svg", "ico", "raw", "cr2",
          "nef", "psd", "xcf"}},
        {FileKind::Video, {"mp4", "mkv", "mov", "avi", "webm", "m4v", "wmv", "flv", "mpg", "mpeg", "ts"}},
        {FileKind::Audio, {"mp3", "flac", "wav", "ogg", "opus", "m4a", "aac", "wma", "aiff"}},
        {FileKind::Archive,
         {"zip", "tar", "gz", "tgz", "bz2", "xz", "zst", "7z", "rar", "iso", "img", "dmg", "deb", "rpm",
          "pkg", "qcow2", "vdi", "vmdk"}},
        {FileKind::Document,
         {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "odt", "ods", "odp", "txt", "md", "rtf", "epub",
          "csv"}},
        {FileKind::Code, {"c",  "cc", "cpp",  "h",   "hpp",  "py",  "js", "ts", "rs",  "go",   "java",
                          "rb", "sh", "json", "xml", "html", "css", "o",  "a",  "pyc", "class"}},
        {FileKind::Program, {"so", "exe", "dll", "bin", "appimage", "jar", "wasm", "dylib", "node"}},
    };
    // Groups are tried in order and the first match wins, so "ts", listed under Video and Code,
    // gives Video.
    for (const Group& group : groups)
        for (const char* e : group.extensions)
            if (ext == e)
                return group.kind;
    return FileKind::Other;
}

QList<Cell> layout(const FileNode& folder, const QRectF& bounds, const Options& options)
{
    struct Pending {
        const FileNode* folder;
        QRectF rect;
        int depth;
    };
    QList<Cell> cells;
    std::deque<Pending> queue{{&folder, bounds, 0}};
    QList<double> weights;
    QList<const FileNode*> shown;
    while (!queue.empty() && cells.size() < options.maxCells) {
        const Pending pending = queue.front();
        queue.pop_front();
        const FileNode& f = *pending.folder;
        const double area = pending.rect.width() * pending.rect.height();
        // A folder weighs what it lists now: its recorded size keeps the bytes of items removed
        // from it, which the map must not show.
        quint64 total = 0;
        for (int row = 0; row < f.childCount(); ++row)
            total += f.child(row)->measuredSize();
        if (total == 0 || area <= 0)
            continue;
        // Area per byte: 10000 units for 1000 bytes give 10, so with a minArea of 50 a child of 4
        // bytes covers 40 and is merged.
        const double scale = area / double(total);
        const qsizetype budget = options.maxCells - cells.size();

        // Children come largest first: the first one too small to see ends the list.
        weights.clear();
        shown.clear();
        quint64 shownBytes = 0;
        for (int row = 0; row < f.childCount(); ++row) {
            const FileNode* child = f.child(row);
            // One place of the budget is held back for the merged cell. With maxCells 100 and 97
            // cells present, the budget is 3, so at most two children are shown and the merged
            // cell makes 100.
            if (child->measuredSize() == 0 || double(child->measuredSize()) * scale < options.minArea ||
                shown.size() >= budget - 1)
                break;
            shown.append(child);
            weights.append(double(child->measuredSize()));
            shownBytes += child->measuredSize();
        }
        const quint64 rest = total - shownBytes;
        // Added last, so the merged cell takes the last rectangle, and indices below shown.size()
        // still match the children.
        if (rest > 0)
            weights.append(double(rest));

        const QList<QRectF> rects = squarify(weights, pending.rect);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const FileNode* node = shown[i];
            Cell cell;
            cell.rect = rects[i];
            // Cells keep plain pointers into the tree, so they may be used only while those nodes
            // exist.
            cell.node = node;
            cell.folder = &f;
            cell.bytes = node->measuredSize();
            cell.depth = pending.depth;
            cell.kind = kindOf(node->nameBytes(), node->isDirectory());
            cells.append(cell);
            if (node->isDirectory() && node->hasChildren() && cell.rect.width() >= options.minFolderSide &&
                cell.rect.height() >= options.minFolderSide) {
                // The header is taken from the top only. With inset 2 and header 16, a cell of 100
                // by 80 leaves 96 by 60 for its contents.
                const QRectF inner = cell.rect.adjusted(options.inset, options.inset + options.header,
                                                        -options.inset, -options.inset);
                if (inner.width() > 0 && inner.height() > 0)
                    queue.push_back({node, inner, pending.depth + 1});
            }
        }
        if (rest > 0) {
            Cell merged;
            merged.rect = rects.last();
            merged.folder = &f;
            merged.bytes = rest;
            // Counts the children not shown, including those of size zero.
            merged.items = std::max(1, f.childCount() - int(shown.size()));
            merged.depth = pending.depth;
            merged.kind = FileKind::Merged;
            cells.append(merged);
        }
    }
    return cells;
}

int cellAt(const QList<Cell>& cells, const QPointF& point)
{
    // Searched from the back, so a point inside nested cells finds the innermost one, not the
    // folder around it.
    for (qsizetype i = cells.size() - 1; i >= 0; --i)
        if (cells[i].rect.contains(point))
            return int(i);
    return -1;
}

} // namespace Treemap

// The size map's layout: areas follow sizes, rectangles tile their folder without overlap, small
// items merge, the cell budget holds, and the result depends on nothing but the tree and the bounds.

#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/TreemapLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numeric>

namespace {

// Lets unique_ptr release a tree through FileNode::destroy instead of delete, so a root is also
// released when an ASSERT leaves the test early.
struct TreeDeleter {
    void operator()(FileNode* node) const { FileNode::destroy(node); }
};
using Tree = std::unique_ptr<FileNode, TreeDeleter>;

// Returns a raw pointer that the caller hands to insertChild. Sizes in these trees are set by
// hand, so a test that adds a file to a folder must also bring the folder's own size up to date.
FileNode* file(const char* name, quint64 size, quint32 order)
{
    FileNode* node = FileNode::create(QByteArray(name), false, order);
    node->setSize(size);
    return node;
}

// A folder holding files of the given sizes, its own size their sum.
FileNode* folder(const char* name, const QList<quint64>& sizes, quint32 order)
{
    FileNode* node = FileNode::create(QByteArray(name), true, order);
    quint64 total = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        // The index serves as both the name and the order of the child, which keeps files of equal
        // size distinguishable.
        node->insertChild(
            file(QByteArray("f" + QByteArray::number(i) + ".dat").constData(), sizes[i], quint32(i)));
        total += sizes[i];
    }
    node->setSize(total);
    return node;
}

double area(const QRectF& r)
{
    return r.width() * r.height();
}

// Neighbours that share an edge meet in a strip of zero width, or a sliver left by rounding, so
// both sides of the common part must exceed 1e-6. Cells spanning 0 to 50 and 50 to 100 therefore
// do not overlap.
bool overlaps(const QRectF& a, const QRectF& b)
{
    const QRectF common = a.intersected(b);
    return common.width() > 1e-6 && common.height() > 1e-6;
}

// Every pair of cells either nests (a folder and its content) or does not overlap.
void expectTiling(const QList<Treemap::Cell>& cells, const QRectF& bounds)
{
    for (const Treemap::Cell& cell : cells) {
        EXPECT_TRUE(bounds.adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(cell.rect)) << cell.bytes;
        EXPECT_GE(cell.rect.width(), 0);
        EXPECT_GE(cell.rect.height(), 0);
    }
    // Each pair is visited once with i before j, and the check below looks for cells[i] above
    // cells[j] only. A folder's cell must therefore come before the cells of its content, or the
    // nesting is reported as an overlap.
    for (qsizetype i = 0; i < cells.size(); ++i) {
        for (qsizetype j = i + 1; j < cells.size(); ++j) {
            if (cells[i].folder == cells[j].folder) {
                EXPECT_FALSE(overlaps(cells[i].rect, cells[j].rect)) << i << " " << j;
            } else if (overlaps(cells[i].rect, cells[j].rect)) {
                // Only a folder and what lies below it overlap.
                bool below = false;
                // Climbs from the folder that holds cells[j] towards the root and stops at the
                // first match, so nesting of any depth is accepted, not just a direct child.
                for (const FileNode* f = cells[j].folder; f && !below; f = f->parentNode())
                    below = f == cells[i].node;
                EXPECT_TRUE(below) << i << " " << j;
            }
        }
    }
}

} // namespace

TEST(TreemapSquarify, AreasFollowWeightsAndFillTheBounds)
{
    struct Case {
        QList<double> weights;
        QRectF bounds;
    };
    // Weights are relative and need not add up to the area. In the first case they sum to 24 over
    // 240,000 units, so a weight of 6 must get 60,000. The others cover a single item, a tall
    // area, one dominant weight, and fractions in an area that does not start at the origin.
    const Case cases[] = {
        {{6, 6, 4, 3, 2, 2, 1}, QRectF(0, 0, 600, 400)},
        {{1}, QRectF(10, 20, 300, 50)},
        {{5, 5}, QRectF(0, 0, 100, 1000)},
        {{1000, 1, 1, 1}, QRectF(0, 0, 640, 480)},
        {{3, 2, 1, 0.5, 0.25, 0.125}, QRectF(0.5, 0.5, 97.3, 41.9)},
    };
    for (const Case& c : cases) {
        const QList<QRectF> rects = Treemap::squarify(c.weights, c.bounds);
        ASSERT_EQ(rects.size(), c.weights.size());
        const double sum = std::accumulate(c.weights.begin(), c.weights.end(), 0.0);
        double covered = 0;
        for (qsizetype i = 0; i < rects.size(); ++i) {
            // Result i belongs to weight i. The tolerance grows with the bounds, 0.24 for the 600
            // by 400 case, because rounding errors scale with the coordinates.
            EXPECT_NEAR(area(rects[i]), c.weights[i] / sum * area(c.bounds), 1e-6 * area(c.bounds)) << i;
            EXPECT_TRUE(c.bounds.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(rects[i])) << i;
            covered += area(rects[i]);
            for (qsizetype j = i + 1; j < rects.size(); ++j)
                EXPECT_FALSE(overlaps(rects[i], rects[j])) << i << " " << j;
        }
        // Together with containment and the absence of overlaps, a full sum means that no gap is
        // left.
        EXPECT_NEAR(covered, area(c.bounds), 1e-6 * area(c.bounds));
    }
}

TEST(TreemapSquarify, EqualWeightsInASquareGiveSquares)
{
    // Four slices of 25 by 100 would have the right areas too, so the sides are checked: 10,000 /
    // 4 = 2,500, which is 50 by 50.
    const QList<QRectF> rects = Treemap::squarify({1, 1, 1, 1}, QRectF(0, 0, 100, 100));
    for (const QRectF& r : rects) {
        EXPECT_NEAR(r.width(), 50, 1e-9);
        EXPECT_NEAR(r.height(), 50, 1e-9);
    }
}

TEST(TreemapSquarify, NothingToLayOutGivesEmptyRectangles)
{
    EXPECT_TRUE(Treemap::squarify({}, QRectF(0, 0, 10, 10)).isEmpty());
    // Bounds without width leave nothing to share out, so a rectangle returned for them must have
    // no area, whatever its weight.
    for (const QRectF& r : Treemap::squarify({1, 2}, QRectF(0, 0, 0, 10)))
        EXPECT_EQ(area(r), 0);
}

TEST(TreemapLayout, NestsFoldersAndKeepsAreasProportional)
{
    Tree root(FileNode::createRoot("/chosen"));
    root->insertChild(folder("photos", {400'000, 300'000, 100'000}, 0));
    root->insertChild(file("movie.mkv", 1'000'000, 1));
    root->insertChild(file("notes.txt", 200'000, 2));
    // The sum of the three top items: 800,000 + 1,000,000 + 200,000. The expected areas below
    // divide by this total.
    root->setSize(2'000'000);
    const QRectF bounds(0, 0, 800, 500);

    const QList<Treemap::Cell> cells = Treemap::layout(*root, bounds);
    expectTiling(cells, bounds);
    ASSERT_EQ(cells.size(), 6) << "three top items, then the folder's three files";
    // Cells come largest first, not in insertion order: the movie was added after the folder but
    // is the bigger of the two.
    EXPECT_EQ(cells[0].node->nameBytes(), "movie.mkv");
    EXPECT_EQ(cells[0].kind, Treemap::FileKind::Video);
    EXPECT_EQ(cells[1].kind, Treemap::FileKind::Folder);
    // The bounds cover 400,000 units, so the movie gets 200,000, the folder 160,000 and the notes
    // 40,000.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(area(cells[i].rect), double(cells[i].bytes) / 2'000'000 * area(bounds),
                    1e-6 * area(bounds));
    // The folder's files follow after the whole top level, so the notes at index 2 come before
    // them although they are smaller.
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(cells[i].depth, 1);
        EXPECT_EQ(cells[i].folder, cells[1].node);
    }
    EXPECT_EQ(cells[3].bytes, 400'000u);

    // This point lies in the folder's cell 1 as well as in cell 4, so a search that stopped at the
    // first hit would return the folder.
    EXPECT_EQ(Treemap::cellAt(cells, cells[4].rect.center()), 4) << "the deepest cell is on top";
    EXPECT_EQ(Treemap::cellAt(cells, QPointF(-5, -5)), -1);

    const QList<Treemap::Cell> again = Treemap::layout(*root, bounds);
    ASSERT_EQ(again.size(), cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(again[i].rect, cells[i].rect);
        EXPECT_EQ(again[i].node, cells[i].node);
    }
}

TEST(TreemapLayout, SmallItemsAndItemsPastTheBudgetMerge)
{
    // One big file and 10,000 tiny ones: the tiny ones become one cell with their total.
    QList<quint64> sizes{10'000'000};
    for (int i = 0; i < 10'000; ++i)
        sizes.append(100);
    Tree root(FileNode::createRoot("/chosen"));
    root->insertChild(folder("many", sizes, 0));
    // The folder is the root's only child, so both have 10,000,000 + 10,000 * 100 = 11,000,000
    // bytes.
    root->setSize(root->child(0)->size());
    const QRectF bounds(0, 0, 400, 300);

    const QList<Treemap::Cell> cells = Treemap::layout(*root, bounds);
    expectTiling(cells, bounds);
    // The folder itself, the big file and the merged cell. A tiny file's share of the 120,000
    // units is about 0.0011.
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[2].kind, Treemap::FileKind::Merged);
    EXPECT_EQ(cells[2].items, 10'000);
    EXPECT_EQ(cells[2].bytes, 1'000'000u);

    // A budget smaller than the visible items: never more cells than the budget.
    Treemap::Options tight;
    tight.maxCells = 50;
    // Lowered to just under a tiny file's share of the bounds, so that the limit of 50 cells has
    // to hold against 10,001 files.
    tight.minArea = 0.001;
    const QList<Treemap::Cell> few = Treemap::layout(*root, bounds, tight);
    EXPECT_LE(few.size(), 50);
    expectTiling(few, bounds);
    // Only depth 1 is added up, since the folder's cell at depth 0 already stands for the same
    // bytes and would double the total.
    quint64 total = 0;
    for (const Treemap::Cell& cell : few)
        if (cell.depth == 1)
            total += cell.bytes;
    EXPECT_EQ(total, root->size()) << "the merged cell carries what was not drawn";
}

TEST(TreemapLayout, EmptyTreesAndZeroSizesDrawNothing)
{
    Tree root(FileNode::createRoot("/chosen"));
    EXPECT_TRUE(Treemap::layout(*root, QRectF(0, 0, 100, 100)).isEmpty());
    // A child of size zero has no share of the area, and with no other sizes there is no total to
    // divide by either.
    root->insertChild(file("empty", 0, 0));
    EXPECT_TRUE(Treemap::layout(*root, QRectF(0, 0, 100, 100)).isEmpty());
    root->insertChild(file("one", 10, 1));
    root->setSize(10);
    EXPECT_TRUE(Treemap::layout(*root, QRectF(0, 0, 0, 0)).isEmpty());
    // The one cell belongs to the file with 10 bytes; its empty sibling still gets none.
    EXPECT_EQ(Treemap::layout(*root, QRectF(0, 0, 100, 100)).size(), 1);
}

TEST(TreemapLayout, KindsByExtension)
{
    // The last suffix decides, whatever its case, and x.tar.gz counts by its gz. A name without a
    // dot, with nothing but a leading dot, or with nothing after the dot has no extension and
    // falls to Other. The folder flag wins over the name, so pics.png as a folder is no image.
    const struct {
        const char* name;
        bool folder;
        Treemap::FileKind kind;
    } cases[] = {
        {"a.JPG", false, Treemap::FileKind::Image},     {"x.tar.gz", false, Treemap::FileKind::Archive},
        {"song.flac", false, Treemap::FileKind::Audio}, {"Makefile", false, Treemap::FileKind::Other},
        {".bashrc", false, Treemap::FileKind::Other},   {"trailing.", false, Treemap::FileKind::Other},
        {"pics.png", true, Treemap::FileKind::Folder},  {"lib.so", false, Treemap::FileKind::Program},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Treemap::kindOf(c.name, c.folder), c.kind) << c.name;
}

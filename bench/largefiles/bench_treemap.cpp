// The size map's redraw cost on the benchmark's tree shape: 10 x 10 x 10 folders, 509 files in each
// of the 1,000 deepest and 10 in the others (511,210 entries), built in memory. Each run lays the
// map out afresh and paints it into an image of the window's size; prints the median and worst.
//
//   build/bench/largefiles/bench_treemap [RUNS] [PNG]   (PNG: where to save the last picture)

#include "tools/largefiles/Controller.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/FileTreeModel.h"
#include "tools/largefiles/RootNodeArr.h"
#include "tools/largefiles/TreemapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>

namespace {

quint64 g_entries = 0;

FileNode* filesFolder(const QByteArray& name, quint32 order, int files, quint64& seed)
{
    FileNode* folder = FileNode::create(name, true, order);
    quint64 total = 0;
    for (int i = 0; i < files; ++i) {
        FileNode* f =
            FileNode::create(QByteArray("file_") + QByteArray::number(i) + ".dat", false, quint32(i));
        seed = seed * 2654435761u % 4096;
        f->setSize(seed);
        total += seed;
        folder->insertChild(f);
        ++g_entries;
    }
    folder->setSize(total);
    return folder;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;

    Controller controller;
    RootNodeArr tree;
    tree.reset("/bench");
    quint64 seed = 7;
    for (int a = 0; a < 10; ++a) {
        FileNode* dir = FileNode::create(QByteArray("dir_") + QByteArray::number(a), true, quint32(a));
        quint64 dirTotal = 0;
        for (int b = 0; b < 10; ++b) {
            FileNode* sub = filesFolder(QByteArray("sub_") + QByteArray::number(b), quint32(b), 10, seed);
            quint64 subTotal = sub->size();
            for (int c = 0; c < 10; ++c) {
                FileNode* leaf =
                    filesFolder(QByteArray("leaf_") + QByteArray::number(c), quint32(10 + c), 509, seed);
                subTotal += leaf->size();
                sub->insertChild(leaf);
                ++g_entries;
            }
            sub->setSize(subTotal);
            dirTotal += subTotal;
            dir->insertChild(sub);
            ++g_entries;
        }
        dir->setSize(dirTotal);
        tree.root()->insertChild(dir);
        tree.root()->growTo(tree.root()->size() + dirTotal);
        ++g_entries;
    }

    FileTreeModel model(&controller, &tree);
    TreemapView view(&model, &tree);
    QImage image(QSize(1200, 800), QImage::Format_ARGB32_Premultiplied);
    view.resize(1200, 800);
    view.render(&image); // the first paint also sets up fonts and glyph caches
    QList<double> times;
    qsizetype cells = 0;
    for (int run = 0; run < runs; ++run) {
        view.resize(run % 2 ? QSize(1200, 800) : QSize(1199, 800)); // a new size forces a new layout
        QElapsedTimer clock;
        clock.start();
        view.render(&image);
        times.append(clock.nsecsElapsed() / 1e6);
        cells = view.cells().size();
    }
    if (argc > 2)
        image.save(QString::fromLocal8Bit(argv[2]));
    std::sort(times.begin(), times.end());
    std::printf(
        "treemap of %llu entries: %lld cells, layout + paint median %.2f ms, worst %.2f ms (%d runs)\n",
        static_cast<unsigned long long>(g_entries), static_cast<long long>(cells), times[times.size() / 2],
        times.last(), runs);
    return 0;
}

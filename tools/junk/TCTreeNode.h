#pragma once
// A junk category or one of its items. The scanner makes the nodes on its own thread and hands
// them over when the scan ends; from then on the UI thread owns them (selection, clean results).
// Items are shared: the category's detailChildren holds them, screens may keep more references.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include "base/TreeSize.h"

#include <memory>

class TCTreeNode;
using TCTreeNodePtr = std::shared_ptr<TCTreeNode>;

class TCTreeNode {
public:
    // Category: the icon resource name ("icon_system@2x.png"); item: the freedesktop icon name of
    // its type ("inode-directory", "text-plain", ...). Empty until set.
    QString image;
    QString title;                       // category: its title; item: the entry's name
    QString subTitle;                    // category only
    QString size;                        // convertVolSpace of the byte count; empty until set
    QString path;                        // item only: the full path, for display
    int selectState = 1;                 // 1 selected, 0 not
    QStringList children;                // category only: its items' full paths, in scan order
    QList<TCTreeNodePtr> detailChildren; // category only: its item nodes, same order

    // Exact bytes of path: what file operations and exact output use (a name need not be UTF-8).
    QByteArray nativePath;
    // Item: how many leading bytes of nativePath name the place of the table it was found below;
    // the folders after it were reached without following a link. -1: its folder is that place.
    qsizetype anchor = -1;
    // The exact byte count that size rounds (category: the sum of its items).
    quint64 byte = 0;
    // The space the same takes on the disk; a file with several links counts once in a scan, with
    // the first item (in scan order) that holds it.
    quint64 diskByte = 0;
    quint64 bytes(SizeMeasure measure) const { return measure == SizeMeasure::Disk ? diskByte : byte; }
    int count = 0;                                  // category: number of items
    QMap<QString, TCTreeNodePtr> detailChildrenDic; // kept for callers; the scanner leaves it empty
};

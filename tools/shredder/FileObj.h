#pragma once
// One entry of the shred list and of the erase list. Records are shared by reference between the
// shredder's list, its shown rows and the engine's erase list; UI thread only. The icon is not
// kept here: the list's model derives it from the kind of item (folder, bundle, extension).

#include <QList>
#include <QString>

#include <memory>

struct FileObj {
    QString name;     // last path component
    QString url;      // absolute path
    QString type;     // "Folder" for folders, else the path extension
    quint64 size = 0; // bytes, from the item's own attributes (0 for folders in the shred list)
    bool isDir = false;
    bool isSelect = true;
    QString failStr; // "Success"/"Fail" from the engine, "Erased"/"Failed" from the final check

    // A record for the item at path, read without following a symbolic link (a link is an item
    // of its own, never the folder it points to). listRecord gives folders size 0, as the shred
    // list shows them; erase-list entries keep every item's own size.
    static std::shared_ptr<FileObj> fileObjWithPath(const QString& path, bool listRecord = true);
};

using FileObjPtr = std::shared_ptr<FileObj>;
using FileObjList = QList<FileObjPtr>;

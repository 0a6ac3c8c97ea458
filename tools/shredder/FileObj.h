#pragma once
// One entry of the shred list and of the erase list. Records are shared by reference between the
// shredder's list, its shown rows and the engine's erase list; UI thread only (the engine's worker
// reads the listing fields of an erase list that no one changes while it runs). The icon is not
// kept here: the list's model derives it from the kind of item (folder, bundle, extension).
//
// Names are exact bytes: a record keeps its path as bytes (url is only its display form), and an
// entry below a record keeps its own name and the folder entry holding it, so that a deep tree
// costs memory linear in its number of items.

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

struct FileObj {
    QString name;     // last path component (display form)
    QString url;      // records: absolute path (display form); entries below a record: empty
    QString type;     // "Folder" for folders, else the path extension
    quint64 size = 0; // bytes, from the item's own attributes (0 for folders in the shred list)
    bool isDir = false;
    bool isSelect = true;
    QString failStr; // "Success"/"Fail" from the engine; the final state from checkErased

    QByteArray path;                 // records: the exact bytes of the absolute path
    QByteArray nameBytes;            // the exact last component
    std::shared_ptr<FileObj> parent; // entries below a record: the folder entry holding it
    FileObj* record = nullptr;       // entries below a record: the record they were listed from

    // What the listing found (the engine refuses an item that is something else by its turn).
    quint64 dev = 0;
    quint64 ino = 0;
    quint64 links = 0;
    bool isLink = false;
    QString note;          // why the entry was left alone or not fully erased
    bool dataKept = false; // only the name went: other names keep the data

    // A record for the item at path, read without following a symbolic link (a link is an item
    // of its own, never the folder it points to). listRecord gives folders size 0, as the shred
    // list shows them; erase-list entries keep every item's own size. Null when the text path
    // cannot be told apart from another item (see exactPath).
    static std::shared_ptr<FileObj> fileObjWithPath(const QString& path, bool listRecord = true);
    static std::shared_ptr<FileObj> fileObjWithBytes(const QByteArray& path, bool listRecord = true);

    // The exact bytes of a path that came as text (a chooser, a drop, a command line): a name
    // that was not valid text shows replacement characters, and is matched with the one name on
    // the disk that shows so; empty when none or several do.
    static QByteArray exactPath(const QString& path);

    bool isRecord() const { return !parent && record == nullptr; }
    // The exact path; for entries below a record built from the chain of folders.
    QByteArray pathBytes() const;
    // The path for people: the full path, or with its middle left out beyond maxLength characters
    // (a very deep entry's path costs only maxLength to show).
    QString displayPath(qsizetype maxLength = -1) const;
};

using FileObjPtr = std::shared_ptr<FileObj>;
using FileObjList = QList<FileObjPtr>;

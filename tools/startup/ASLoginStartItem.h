#pragma once
// One row of the startup-items tool: a login item, one per distinct path. Records are made on a
// background thread and then belong to the UI thread's controller, which shares them between its
// rows and its ticked list.

#include "platform/LoginItems.h"

#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

class ASLoginStartItem;
using ASLoginStartItemPtr = QSharedPointer<ASLoginStartItem>;

class ASLoginStartItem {
public:
    QString image;   // icon of path: a theme icon name or an icon file; empty gives the file's own
    QString name;    // display name of path, or its last path component
    QString subName; // the kind: the path extension of path (one trailing "/" dropped), or empty
    QString path;    // absolute path of the login item
    QString bundleID;
    bool isSystemApp = false;
    QString bundleVersion;
    QString fileSize;
    QDateTime date = QDateTime::currentDateTime();
    bool bIsSelected = false;
    QString isSystemAppStr;
    quint64 fileSizeNum = 0;
    // Where the platform keeps the entry, whether it is on, whether it may be managed here, and
    // why not (autostart entries say so; a Mac's list leaves these at their defaults).
    QString source;
    bool enabled = true;
    bool managed = true;
    QString note;

    // The rows of a list snapshot: one per distinct path, in the list's order.
    static QList<ASLoginStartItemPtr> itemsFromList(const QList<platform::LoginItem>& list);
    // The path extension after dropping one trailing "/"; empty when the last component has none.
    static QString subNameForPath(const QString& path);
    // The name a file browser shows: the last component, a bundle's without its ".app".
    static QString displayNameAtPath(const QString& path);
};

#pragma once
// The browser cleaner's catalogue: which browsers are installed, their data categories from the
// "EraserHistory" resource of the platform, each category's value (record counts on the
// browser's own databases, sizes of files and folders, property-list entries) and what cleaning
// it does. Where data lives and which profile is in use come from the platform's
// BrowserProfiles. Stateless apart from the nodes handed in; callable from any thread, one node
// from one thread at a time.

#include "tools/browser/BrowerObj.h"

#include <QStringList>

namespace platform {
struct RunningApp;
}

class BrowserCatalogue {
public:
    // Detection: every application of the application walk whose name contains a browser key
    // becomes a browser node (one per key it contains, in key order), ticked and catalogued.
    static QList<BrowerObjPtr> getBrowserArr();
    // Builds the browser's category nodes from the resource, read afresh (stable key order).
    static void getSubArrWithKey(const QString& key, const BrowerObjPtr& browser);
    // Artwork name of a category; empty for keys without one.
    static QString getIconWithKey(const QString& key);
    // The label a category is shown with.
    static QString labelWithKey(const QString& key);

    // The value text of a category, by its browser's rule set; also fills bytes or count.
    static QString valueOf(BrowerObj& category);
    static QString getGoogleFileSizeWithBrower(BrowerObj& category);
    static QString getFirefoxSizeWithBrower(BrowerObj& category);
    static QString getOpearSizeWithBrower(BrowerObj& category);
    static QString getSafariSizeWithBrower(BrowerObj& category);

    // Cleans a category by its browser's rule set; sets the after-cleaning text and unticks it.
    static void cleanCategory(BrowerObj& category);
    static void deleteGoogleWithBrower(BrowerObj& category);
    static void deleteFirefoxWithBrower(BrowerObj& category);
    static void deleteOpearWithBrower(BrowerObj& category);
    static void deleteSafariWithBrower(BrowerObj& category);

    static QString userName();
    // Bytes of a file, or of every non-folder entry below a folder; 0 when missing.
    static qint64 fileSizeWithPath(const QString& path);
    // Entry names of a folder, in listing order.
    static QStringList getAllFileWithPath(const QString& path);
    // The Firefox profile in use inside a profiles folder (which ends in "/"); empty: none.
    static QString getDefaultWithPath(const QString& path);
    // Removes a file or a folder with everything in it through the shared removal service, its
    // immutable flag cleared first (through a descriptor of the item). Items holding bookmarks,
    // extensions or preferences are never removed. True when nothing is left.
    static bool deleteFileWithPath(const QString& path);
    static bool deleteFileWithPath(const QByteArray& fsPath); // exact bytes
    // Whether a path is, or is a folder directly holding, a browser's bookmarks, extensions or
    // preferences.
    static bool holdsProtectedData(const QByteArray& fsPath);

    // The path the category's template names for this user.
    static QString resolvedPath(const BrowerObj& category);
    // A fixed Safari path ("/Users/%@/…") for this user on this system.
    static QString safariPath(const char* format);
    // Whether the user may write to the Safari folder.
    static bool isSafariFolderWritable();

    // Launched applications that are browsers (the scan's check); names joined by ",".
    static QList<platform::RunningApp> runningBrowsers(QString* names);
    // Launched applications that are instances of ticked browser nodes (the clean's check).
    static QList<platform::RunningApp> runningTickedBrowsers(const QList<BrowerObjPtr>& browsers,
                                                             QString* names);
    // Whether an instance of the browser node still runs.
    static bool isRunning(const BrowerObj& browser);

    // The value texts the rules give.
    static QString countText(qint64 count);
    static QString sizeText(qint64 bytes);
};

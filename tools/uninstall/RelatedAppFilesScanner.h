#pragma once
// Item construction and related-file discovery of the uninstaller. Class operations only; the
// platform's AppInventory says what a path is and where applications leave files. Any thread
// (sizes are measured on the caller's thread).

#include "platform/AppInventory.h"
#include "tools/uninstall/AMAppItem.h"

#include <QList>

#include <atomic>
#include <functional>

class RelatedAppFilesScanner {
public:
    // A new record for the item at the path; the flag has no effect.
    static AMAppItemPtr getAppItemWithFilePath(const QString& path, bool appFlag);
    static AMAppItemPtr getAppItem(const platform::InstalledItem& item);
    // The same, size "0KB" (measured later).
    static AMAppItemPtr constructItem(const QString& path, bool appFlag);
    static AMAppItemPtr constructItem(const platform::InstalledItem& item);
    // The same, size measured now.
    static AMAppItemPtr aConstructItem(const QString& path, bool appFlag);
    // The size text of a path (tree size, links not followed).
    static QString getFileSizeItem(const QString& path);
    // The size text of a record: what its installer reports, or its tree size.
    static QString sizeTextOf(const AMAppItem& item);

    // The records of one segment (0 applications, 1 widgets, 2 plug-ins), folder by folder, each
    // handed over as it is found (size "0KB"). System applications are handed over too, marked.
    using Found = std::function<void(const AMAppItemPtr&)>;
    static void walkSegment(int segment, const Found& found, const std::atomic<bool>* stop = nullptr);
    static void walkFolder(int segment, const QString& folder, platform::WalkState& state,
                           const Found& found);

    // The bundle itself (size measured), then every related file, in search order, never
    // de-duplicated. The second form keeps what the inventory knew of the bundle (its installer).
    static QList<AMAppItemPtr> relatedFilesToApplicationAtPath(const QString& path);
    static QList<AMAppItemPtr> relatedFilesToApplication(const AMAppItemPtr& bundle);

    // The searches by kind of location: folders of the user, then the local domain; the name key
    // before the identifier key in each folder.
    static void GetPreferencePaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetCachePaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetLogPaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetSavedStatePaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetAppSupportPaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetDownloadPaths(QList<AMAppItemPtr>& list, const QString& name, const QString& identifier);
    static void GetGrowlPaths(QList<AMAppItemPtr>& list, const QString& name);
    // Appends every entry of the folder whose name begins with the key (case ignored), or with the
    // key without its spaces.
    static void AddPathIfExists(QList<AMAppItemPtr>& list, const QString& folder, const QString& key);
    static bool matchesKey(const QString& entryName, const QString& key);
};

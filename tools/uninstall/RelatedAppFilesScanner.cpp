/*
 * Turns what the platform's inventory knows into uninstaller records and finds the files that
 * belong to an application. The constructors all go through getAppItem and differ in how they set
 * the size. walkSegment hands over unmeasured records one by one, while relatedFilesToApplication
 * measures one bundle and then searches folder after folder by name and identifier, through
 * searchKind and AddPathIfExists. The class keeps no state of its own; callers own the lists and
 * the stop flag.
 */
#include "tools/uninstall/RelatedAppFilesScanner.h"

#include "common/CommUti.h"
#include "base/TreeSize.h"
#include "platform/JunkLocations.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>

using platform::RelatedKind;

namespace {

platform::AppInventory& inventory()
{
    return platform::current().appInventory();
}

// Each key is searched separately, so an entry that matches both is listed twice: with the keys
// "Foo" and "foo.bar", the entry "foo.bar.plist" yields two records.
void searchKind(QList<AMAppItemPtr>& list, RelatedKind kind, const QStringList& keys)
{
    for (const QString& folder : inventory().relatedFolders(kind)) {
        for (const QString& key : keys)
            RelatedAppFilesScanner::AddPathIfExists(list, folder, key);
    }
}

} // namespace

AMAppItemPtr RelatedAppFilesScanner::getAppItem(const platform::InstalledItem& info)
{
    auto item = std::make_shared<AMAppItem>();
    item->setPath(info.path);
    item->image = info.iconName;
    item->name = info.name.isEmpty() ? QFileInfo(info.path).fileName() : info.name;
    item->bundleID = info.bundleID;
    item->isSystemApp = info.isSystem;
    item->isSystemAppStr = info.isSystem ? QStringLiteral("YES") : QStringLiteral("NO");
    item->bundleVersion = info.version;
    // Not every file system records a birth time; without one the date stays the moment the record
    // was made.
    const QDateTime born = QFileInfo(info.path).birthTime();
    if (born.isValid())
        item->date = born;
    item->origin = info;
    return item;
}

AMAppItemPtr RelatedAppFilesScanner::getAppItemWithFilePath(const QString& path, bool)
{
    return getAppItem(inventory().describe(path));
}

// Nothing is measured here, which keeps a walk over many applications from reading each whole
// tree.
AMAppItemPtr RelatedAppFilesScanner::constructItem(const platform::InstalledItem& info)
{
    AMAppItemPtr item = getAppItem(info);
    item->size = QStringLiteral("0KB");
    return item;
}

AMAppItemPtr RelatedAppFilesScanner::constructItem(const QString& path, bool)
{
    return constructItem(inventory().describe(path));
}

// Measures the tree before returning, so a large folder holds up the calling thread.
AMAppItemPtr RelatedAppFilesScanner::aConstructItem(const QString& path, bool appFlag)
{
    AMAppItemPtr item = getAppItemWithFilePath(path, appFlag);
    item->size = getFileSizeItem(path);
    return item;
}

QString RelatedAppFilesScanner::getFileSizeItem(const QString& path)
{
    return CommUti::convertVolSpace(TreeSize::measure(QFile::encodeName(path)).bytes);
}

// Works from the origin alone: a record given only a path by setPath has nothing here to be
// measured by.
QString RelatedAppFilesScanner::sizeTextOf(const AMAppItem& item)
{
    return CommUti::convertVolSpace(inventory().sizeOf(item.origin));
}

void RelatedAppFilesScanner::walkFolder(int segment, const QString& folder, platform::WalkState& state,
                                        const Found& found)
{
    inventory().walk(segment, folder, state,
                     [&](const platform::InstalledItem& info) { found(constructItem(info)); });
}

void RelatedAppFilesScanner::walkSegment(int segment, const Found& found, const std::atomic<bool>* stop)
{
    // One state serves all folders of the segment, so what the inventory notes in it carries over
    // from one folder to the next.
    platform::WalkState state;
    for (const QString& folder : inventory().segmentPaths(segment)) {
        // Checked between folders only; a folder already begun is walked to its end.
        if (stop && stop->load())
            return;
        walkFolder(segment, folder, state, found);
    }
}

QList<AMAppItemPtr> RelatedAppFilesScanner::relatedFilesToApplicationAtPath(const QString& path)
{
    return relatedFilesToApplication(getAppItemWithFilePath(path, true));
}

QList<AMAppItemPtr> RelatedAppFilesScanner::relatedFilesToApplication(const AMAppItemPtr& bundle)
{
    // Size and installer findings go into a copy, so the record shown in the caller's list stays
    // untouched. copy leaves isSystemApp out, hence the next line.
    AMAppItemPtr self = bundle->copy();
    self->isSystemApp = bundle->isSystemApp;
    self->size = sizeTextOf(*self);
    if (self->isInstallerItem()) {
        // What else the installer would take: shown before anything is removed.
        bool known = true;
        self->alsoRemoves = inventory().removalTakesAlso(self->origin, &known);
        self->removalKnown = known;
    }
    QList<AMAppItemPtr> list{self};
    const QString name = bundle->origin.nameKey;
    const QString identifier = bundle->origin.bundleID;
    // Both keys are required; without them the list holds just the bundle. A single space counts
    // as no identifier, since as a key it would match entries that begin with a space.
    if (name.isEmpty() || identifier.isEmpty() || identifier == QLatin1String(" "))
        return list;
    GetPreferencePaths(list, name, identifier);
    GetCachePaths(list, name, identifier);
    GetLogPaths(list, name, identifier);
    GetSavedStatePaths(list, name, identifier);
    GetAppSupportPaths(list, name, identifier);
    GetDownloadPaths(list, name, identifier);
    GetGrowlPaths(list, name);
    for (const auto& [folder, key] : inventory().extraRelatedSearches(bundle->origin))
        AddPathIfExists(list, folder, key);
    return list;
}

void RelatedAppFilesScanner::GetPreferencePaths(QList<AMAppItemPtr>& list, const QString& name,
                                                const QString& identifier)
{
    searchKind(list, RelatedKind::Preferences, {name, identifier});
}

void RelatedAppFilesScanner::GetCachePaths(QList<AMAppItemPtr>& list, const QString& name,
                                           const QString& identifier)
{
    searchKind(list, RelatedKind::Caches, {name, identifier});
}

void RelatedAppFilesScanner::GetLogPaths(QList<AMAppItemPtr>& list, const QString& name,
                                         const QString& identifier)
{
    searchKind(list, RelatedKind::Logs, {name, identifier});
}

void RelatedAppFilesScanner::GetSavedStatePaths(QList<AMAppItemPtr>& list, const QString& name,
                                                const QString& identifier)
{
    searchKind(list, RelatedKind::SavedState, {name, identifier});
}

void RelatedAppFilesScanner::GetAppSupportPaths(QList<AMAppItemPtr>& list, const QString& name,
                                                const QString& identifier)
{
    searchKind(list, RelatedKind::AppSupport, {name, identifier});
}

void RelatedAppFilesScanner::GetDownloadPaths(QList<AMAppItemPtr>& list, const QString& name,
                                              const QString& identifier)
{
    searchKind(list, RelatedKind::Downloads, {name, identifier});
}

// Searches by name only, with the extension in the key: "Foo" looks for entries beginning with
// "Foo.growlTicket".
void RelatedAppFilesScanner::GetGrowlPaths(QList<AMAppItemPtr>& list, const QString& name)
{
    searchKind(list, RelatedKind::GrowlTickets, {name + QStringLiteral(".growlTicket")});
}

// The spaces are taken out of the key, not of the entry: "Foo Bar" matches "foo bar.plist" and
// "FooBar.log", but "FooBar" does not match "Foo Bar".
bool RelatedAppFilesScanner::matchesKey(const QString& entryName, const QString& key)
{
    if (key.isEmpty())
        return false;
    const QString entry = entryName.toLower();
    if (entry.startsWith(key.toLower()))
        return true;
    QString squeezed = key;
    squeezed.remove(QLatin1Char(' '));
    // A key of nothing but spaces squeezes to an empty string, with which every entry would begin;
    // hence the test.
    return !squeezed.isEmpty() && entry.startsWith(squeezed.toLower());
}

void RelatedAppFilesScanner::AddPathIfExists(QList<AMAppItemPtr>& list, const QString& folder,
                                             const QString& key)
{
    if (key.isEmpty())
        return;
    QList<QByteArray> names;
    const QByteArray dir = QFile::encodeName(folder);
    // A folder that cannot be listed adds nothing and is no error for the search.
    if (!platform::JunkLocations::listFolder(dir, &names))
        return;
    for (const QByteArray& name : names) {
        if (matchesKey(QFile::decodeName(name), key))
            list << aConstructItem(QFile::decodeName(platform::JunkLocations::join(dir, name)), true);
    }
}

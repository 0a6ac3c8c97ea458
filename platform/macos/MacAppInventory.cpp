/*
 * Finds installed items by segment (0 applications, 1 widgets, 2 plug-ins) and names the folders
 * around them. segmentPaths() gives the starting folders, walk() descends from one of them and
 * hands each match to the found callback as an InstalledItem filled in by describe().
 * relatedFolders() only builds paths. protectedFolders() joins its results with the segment
 * folders, so a folder added to either list becomes protected too.
 */
#include "platform/macos/MacAppInventory.h"

#include "base/PlistFile.h"
#include "platform/JunkLocations.h"
#include "platform/Platform.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace platform {
namespace {

// The part after the last dot of the last component; case kept (comparisons are exact).
QString extensionOf(const QString& name)
{
    // A dot at index 0 does not count: ".app" has no extension, while "Mail.app" gives "app".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

bool isRealFolder(const QByteArray& path)
{
    struct stat st;
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode); // links are not walked
}

bool exists(const QByteArray& path)
{
    // lstat looks at the entry itself, so a link whose target is gone still exists here.
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

QString stringValue(const QVariantMap& dict, const char* key)
{
    // A missing key or a value of another type gives an empty string; a number in the plist is not
    // converted.
    const QVariant v = dict.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// Shared by walk(), to recognise plug-ins, and describe(), to hide extensions, so an entry added
// here changes both.
const QStringList& pluginExtensions()
{
    static const QStringList list = {QStringLiteral("app"),        QStringLiteral("plugin"),
                                     QStringLiteral("webplugin"),  QStringLiteral("component"),
                                     QStringLiteral("mdimporter"), QStringLiteral("qlgenerator"),
                                     QStringLiteral("dictionary"), QStringLiteral("safariextz")};
    return list;
}

} // namespace

QString MacAppInventory::home() const
{
    return m_platform.paths().homePath();
}

QString MacAppInventory::root(const QString& absolutePath) const
{
    return m_platform.paths().resolve(absolutePath);
}

QStringList MacAppInventory::widgetPaths() const
{
    return {home() + QStringLiteral("/Library/Widgets"), root(QStringLiteral("/Library/Widgets"))};
}

QStringList MacAppInventory::pluginPaths() const
{
    static const char* const kSubFolders[] = {"Address Book Plug-Ins",
                                              "Contextual Menu Items",
                                              "Dictionaries",
                                              "iTunes",
                                              "Spotlight",
                                              "Screen Savers",
                                              "QuickLook",
                                              "QuickTime",
                                              "Internet Plug-Ins",
                                              "Safari"};
    QStringList out;
    // The user's Library comes first, then the shared one: ten folders each, and with the two
    // Input Methods folders below 22 in all.
    for (const QString& library : {home() + QStringLiteral("/Library"), root(QStringLiteral("/Library"))}) {
        for (const char* sub : kSubFolders)
            out << library + QLatin1Char('/') + QLatin1String(sub);
    }
    out << home() + QStringLiteral("/Library/Input Methods")
        << root(QStringLiteral("/Library/Input Methods"));
    return out;
}

QStringList MacAppInventory::segmentPaths(int segment) const
{
    switch (segment) {
    case 0:
        return m_platform.paths().applicationPaths();
    case 1:
        return widgetPaths();
    case 2:
        return pluginPaths();
    default:
        return {};
    }
}

void MacAppInventory::walk(int segment, const QString& folder, WalkState& state, const Found& found) const
{
    QList<QByteArray> names;
    const QByteArray dir = QFile::encodeName(folder);
    // A folder that cannot be listed ends only this branch; the caller's loop goes on with its
    // next entry.
    if (!JunkLocations::listFolder(dir, &names))
        return;
    for (const QByteArray& name : names) {
        const QByteArray full = JunkLocations::join(dir, name);
        const QString path = QFile::decodeName(full);
        const QString ext = extensionOf(QFile::decodeName(name));
        bool isItem = false;
        switch (segment) {
        case 0:
            if (!isRealFolder(full))
                continue; // plain files and links are not applications
            isItem = ext == QLatin1String("app");
            break;
        case 1:
            // Unlike applications, widgets and plug-ins need only the right extension and an
            // existing entry, so a plain file or a link counts as well.
            isItem = ext == QLatin1String("wdgt") && exists(full);
            break;
        case 2:
            isItem = pluginExtensions().contains(ext) && exists(full);
            break;
        default:
            return;
        }
        // A match is reported and not entered, so a bundle nested inside another one is not listed
        // separately. Other real folders are searched to any depth, and as links are not followed,
        // they cannot lead the walk into a loop.
        if (isItem)
            found(describe(path));
        else if (isRealFolder(full))
            walk(segment, path, state, found);
    }
}

InstalledItem MacAppInventory::describe(const QString& path) const
{
    InstalledItem item;
    item.path = path;
    QString name = QFileInfo(path).fileName();
    // The extension and its dot are cut only from a real folder: the bundle "Mail.app" loses 3 + 1
    // characters and becomes "Mail", while a plain file "x.safariextz" keeps its full name.
    const QString ext = extensionOf(name);
    // The Finder hides the extension of a bundle (a folder it shows as one item).
    if ((ext == QLatin1String("app") || ext == QLatin1String("wdgt") || pluginExtensions().contains(ext)) &&
        isRealFolder(QFile::encodeName(path)))
        name.chop(ext.size() + 1);
    item.name = name;
    const QVariantMap info = PlistFile::readDictionary(path + QStringLiteral("/Contents/Info.plist"));
    item.bundleID = stringValue(info, "CFBundleIdentifier");
    item.version = stringValue(info, "CFBundleShortVersionString");
    // The executable's name stands in when the bundle name is missing or empty; nameKey stays
    // empty if both are.
    item.nameKey = stringValue(info, "CFBundleName");
    if (item.nameKey.isEmpty())
        item.nameKey = stringValue(info, "CFBundleExecutable");
    // The trailing dot keeps an identifier such as "com.applepie.x" from matching. An item without
    // an identifier is not a system item.
    item.isSystem = item.bundleID.startsWith(QLatin1String("com.apple."));
    return item;
}

QStringList MacAppInventory::relatedFolders(RelatedKind kind) const
{
    const QString userLibrary = home() + QStringLiteral("/Library");
    const QString localLibrary = root(QStringLiteral("/Library"));
    auto both = [&](const char* sub) {
        return QStringList{userLibrary + QLatin1Char('/') + QLatin1String(sub),
                           localLibrary + QLatin1Char('/') + QLatin1String(sub)};
    };
    // The user's folder precedes the shared one where both are given; SavedState, Downloads and
    // GrowlTickets have a user folder only, so callers must not expect pairs.
    switch (kind) {
    case RelatedKind::Preferences:
        return both("Preferences");
    case RelatedKind::Caches:
        return both("Caches");
    case RelatedKind::Logs:
        return both("Logs");
    case RelatedKind::SavedState:
        return {userLibrary + QStringLiteral("/Saved Application State")};
    case RelatedKind::AppSupport:
        return both("Application Support");
    case RelatedKind::Downloads:
        return {home() + QStringLiteral("/Downloads")};
    case RelatedKind::GrowlTickets:
        return {userLibrary + QStringLiteral("/Application Support/Growl/Tickets")};
    }
    return {};
}

QStringList MacAppInventory::protectedFolders() const
{
    QStringList out{root(QStringLiteral("/")),
                    root(QStringLiteral("/Users")),
                    home(),
                    home() + QStringLiteral("/Library"),
                    root(QStringLiteral("/Library")),
                    root(QStringLiteral("/System")),
                    root(QStringLiteral("/Applications"))};
    // The bound matches the segments segmentPaths() knows; a new segment needs it raised, or its
    // folders stay out of this list.
    for (int s = 0; s < 3; ++s)
        out += segmentPaths(s);
    // Relies on RelatedKind being numbered from 0 without gaps and ending with GrowlTickets; a
    // kind added after that one would be left out.
    for (int k = 0; k <= int(RelatedKind::GrowlTickets); ++k)
        out += relatedFolders(RelatedKind(k));
    return out;
}

} // namespace platform

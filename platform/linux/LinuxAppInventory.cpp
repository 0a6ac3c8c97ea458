/*
 * Finds the applications and add-ons of a Linux desktop and removes packaged ones with their own
 * installer. segmentPaths() names the folders of a segment and walk() sends each to the walker for
 * its kind, which reports items through the found callback. The walkers of one scan share a
 * WalkState: ids already seen, paths already claimed, and a Cache of version data. Entry folders
 * must be walked before placed folders, since an entry claims the program it starts. The installer
 * recorded on an item later selects the command in removeWithInstaller(), and run() executes the
 * external tools started here.
 */
#include "platform/linux/LinuxAppInventory.h"

#include "platform/JunkLocations.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/DpkgDatabase.h"
#include "platform/linux/PackageKitClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Lives in the WalkState, so its data lasts as long as one scan. The flags are kept apart from the
// data so that a source that failed or was empty is not read again for each item.
struct LinuxAppInventory::Cache {
    bool dpkgRead = false;
    DpkgDatabase dpkg;
    bool flatpakRead = false;
    QHash<QString, QString> flatpakVersions; // application id -> version
};

namespace {

// Preference order for display names, with the plain Name as fallback. nameKey is read separately
// and stays the untranslated name.
const QStringList kLanguages{QStringLiteral("zh_CN"), QStringLiteral("zh")};

// A variable that is set but empty counts as unset, as the XDG base directory rules ask.
QString env(const char* name, const QString& fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

// lstat does not follow links, so a link to a folder is not a folder here. That keeps the entry
// walk out of link loops.
bool isFolder(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The added slash keeps "/opt/foobar" from counting as below "/opt/foo". A folder is not below
// itself, and folder must come without a trailing slash.
bool isBelow(const QString& path, const QString& folder)
{
    return path.startsWith(folder + QLatin1Char('/'));
}

// The item a program below a placed folder stands for: the file itself when it lies directly in
// the folder, else the folder's entry that contains it.
QString placedItemOf(const QString& program, const QString& folder)
{
    // Needs a program for which isBelow(program, folder) holds. "/opt/app/bin/run" below "/opt"
    // leaves "app/bin/run" and gives "/opt/app"; "/opt/run" has no further slash and stands for
    // itself.
    const QString rest = program.mid(folder.size() + 1);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return folder + QLatin1Char('/') + (slash < 0 ? rest : rest.left(slash));
}

// "Obsidian-1.4.16.AppImage" is searched as "Obsidian".
QString keyOfPlacedName(QString name)
{
    if (name.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive))
        name.chop(9);
    // Cuts at the first '-' or '_' that a digit follows: "Obsidian-1.4.16" is cut at index 8,
    // while "foo-bar" stays whole and "foo_x86_64" becomes "foo_x86". Starting at 1 means that the
    // cut never leaves an empty name.
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if ((name[i] == QLatin1Char('-') || name[i] == QLatin1Char('_')) && name[i + 1].isDigit())
            return name.left(i);
    }
    return name;
}

QString snapVersion(const QString& yamlPath)
{
    QFile file(yamlPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Only the first 64 KiB are searched, and only for a key at the very start of a line, so an
    // indented "version:" of a nested block does not match. Quotes around the value go: '1.2' in
    // quotes gives 1.2.
    for (const QByteArray& line : file.read(1 << 16).split('\n')) {
        if (line.startsWith("version:")) {
            QString v = QString::fromUtf8(line.mid(8)).trimmed();
            if (v.size() >= 2 && (v.startsWith(QLatin1Char('\'')) || v.startsWith(QLatin1Char('"'))))
                v = v.mid(1, v.size() - 2);
            return v;
        }
    }
    return {};
}

// Never empty and never read as an option.
bool isSafePackageName(const QString& name)
{
    return !name.isEmpty() && !name.startsWith(QLatin1Char('-'));
}

} // namespace

// Only the data folders come from the environment; the other roots keep the defaults of Roots.
LinuxAppInventory::Roots LinuxAppInventory::Roots::fromEnvironment()
{
    Roots r;
    r.dataDirs = env("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))
                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    return r;
}

// Moves the system locations under another root: "/mnt" gives "/mnt/usr/share", "/mnt/opt" and so
// on. Folders of the user are not moved, as they come from the platform's home path and the XDG
// variables. With packageKit off, removeWithInstaller() does not turn to PackageKit.
LinuxAppInventory::Roots LinuxAppInventory::Roots::below(const QString& root)
{
    Roots r;
    r.dataDirs = {root + QStringLiteral("/usr/share")};
    r.dpkgAdminDir = root + QStringLiteral("/var/lib/dpkg");
    r.flatpakSystem = root + QStringLiteral("/var/lib/flatpak");
    r.snapd = root + QStringLiteral("/var/lib/snapd");
    r.snapMount = root + QStringLiteral("/snap");
    r.placedSystemFolders = {root + QStringLiteral("/opt")};
    r.packageKit = false;
    return r;
}

LinuxAppInventory::LinuxAppInventory(const Platform& platform, Roots roots)
    : m_platform(platform), m_roots(std::move(roots))
{
}

// Creates the cache on first use. The cast back to Cache holds only as long as nothing else stores
// an object of another type in state.cache.
LinuxAppInventory::Cache& LinuxAppInventory::cacheOf(WalkState& state) const
{
    if (!state.cache)
        state.cache = std::make_shared<Cache>();
    return *static_cast<Cache*>(state.cache.get());
}

QString LinuxAppInventory::dataHome() const
{
    return env("XDG_DATA_HOME", m_platform.paths().homePath() + QStringLiteral("/.local/share"));
}

// The order is the precedence: walkEntries() keeps the first entry of each id, so the user's own
// folder must come before the system's.
QStringList LinuxAppInventory::applicationFolders() const
{
    QStringList out{dataHome() + QStringLiteral("/applications"),
                    dataHome() + QStringLiteral("/flatpak/exports/share/applications")};
    for (const QString& dir : m_roots.dataDirs)
        out << QDir::cleanPath(dir) + QStringLiteral("/applications");
    out << m_roots.flatpakSystem + QStringLiteral("/exports/share/applications")
        << m_roots.snapd + QStringLiteral("/desktop/applications");
    // Flatpak's export folders are often named in XDG_DATA_DIRS too. cleanPath() above has removed
    // trailing slashes, so both spellings compare equal and the folder is walked once.
    out.removeDuplicates();
    return out;
}

QStringList LinuxAppInventory::placedFolders() const
{
    return QStringList{m_platform.paths().homePath() + QStringLiteral("/Applications")} +
           m_roots.placedSystemFolders;
}

// In segment 0 the placed folders come last on purpose: by then the entries have claimed the
// programs they start, and walkPlaced() reports only what is left. A number without a case gives
// no folders. protectedFolders() runs over the same numbers, so a new segment must be added to its
// loop as well.
QStringList LinuxAppInventory::segmentPaths(int segment) const
{
    const QString home = m_platform.paths().homePath();
    switch (segment) {
    case 0:
        return applicationFolders() + placedFolders();
    case 1:
        return {dataHome() + QStringLiteral("/gnome-shell/extensions"),
                dataHome() + QStringLiteral("/plasma/plasmoids")};
    case 2:
        return {home + QStringLiteral("/.mozilla/plugins"),
                home + QStringLiteral("/.local/lib/mozilla/plugins"),
                dataHome() + QStringLiteral("/nautilus-python/extensions"),
                dataHome() + QStringLiteral("/gedit/plugins"),
                home + QStringLiteral("/.local/lib/gstreamer-1.0")};
    default:
        return {};
    }
}

// A placed folder is recognised by an exact string comparison, so folder must be passed as
// segmentPaths() returned it; with a trailing slash it would be searched for entries instead.
void LinuxAppInventory::walk(int segment, const QString& folder, WalkState& state, const Found& found) const
{
    if (segment == 0 && placedFolders().contains(folder))
        walkPlaced(folder, state, found);
    else if (segment == 0)
        walkEntries(folder, state, found);
    else if (segment == 1 || segment == 2)
        walkAddOns(segment, folder, found);
}

// Works in two passes. The first reads each entry, settles Flatpak and Snap items completely and
// notes which others dpkg must be asked about. The second runs after the single ownership query,
// fills in the rest and reports the items, so that they arrive in file name order whatever their
// installer.
void LinuxAppInventory::walkEntries(const QString& folder, WalkState& state, const Found& found) const
{
    // Entry files below the folder (sub-folders give ids with '-'); linked folders are not walked.
    QList<QPair<QString, QString>> files; // relative path, full path
    // Holds paths relative to the folder, starting with the empty one for the folder itself. The
    // relative path is kept because the id is made from it.
    QStringList stack{QString()};
    while (!stack.isEmpty()) {
        const QString rel = stack.takeLast();
        const QString dir = rel.isEmpty() ? folder : folder + QLatin1Char('/') + rel;
        QList<QByteArray> names;
        if (!JunkLocations::listFolder(QFile::encodeName(dir), &names))
            continue;
        QStringList subFolders;
        for (const QByteArray& raw : names) {
            const QString name = QFile::decodeName(raw);
            const QString relPath = rel.isEmpty() ? name : rel + QLatin1Char('/') + name;
            const QString full = folder + QLatin1Char('/') + relPath;
            if (name.endsWith(QLatin1String(".desktop")))
                files.append({relPath, full});
            else if (isFolder(full))
                subFolders.prepend(relPath);
        }
        stack += subFolders;
    }
    // Listing order differs between file systems; rows come in name order.
    std::sort(files.begin(), files.end());

    const bool userFolder = isBelow(folder, m_platform.paths().homePath());
    const bool flatpakFolder = folder.contains(QLatin1String("/flatpak/exports/"));
    const bool snapFolder = folder == m_roots.snapd + QStringLiteral("/desktop/applications");
    // One dpkg-query for the whole folder: each run loads dpkg's whole file database (0.4 s on a
    // desktop), so asking for a first few entries apart would double the scan for a quicker first row.
    QList<InstalledItem> items;
    // Runs parallel to items: both are appended to once per entry, and the second pass finds the
    // program by the item's position. Adding to one without the other would pair items with the
    // wrong programs.
    QStringList programs; // the Exec program of each item
    // Positions in items, not pointers, because items still grows and may move its elements.
    QList<qsizetype> needOwner;
    for (qsizetype f = 0; f < files.size(); ++f) {
        const QString& rel = files[f].first;
        const QString& full = files[f].second;
        const QString id = DesktopEntry::desktopFileId(rel);
        if (state.seenIds.contains(id))
            continue;
        state.seenIds.insert(id); // a hidden entry of the user hides the system's too
        const DesktopEntry entry = DesktopEntry::read(full);
        if (!entry.isVisibleApplication())
            continue;
        InstalledItem item;
        item.path = full;
        item.name = entry.localized(QStringLiteral("Name"), kLanguages);
        item.nameKey = entry.string(QStringLiteral("Name"));
        item.iconName = entry.string(QStringLiteral("Icon"));
        // Drops the eight characters of ".desktop": "sub/name.desktop" has the id
        // "sub-name.desktop" and gives "sub-name".
        item.bundleID = id.chopped(8);
        const QString flatpakId = entry.string(QStringLiteral("X-Flatpak"));
        const QString snapName = entry.string(QStringLiteral("X-SnapInstanceName"));
        // Either the key or the folder is enough. The key is preferred for the package, since the
        // file name need not equal the application id.
        if (!flatpakId.isEmpty() || flatpakFolder) {
            // The entry's folder decides between the user's and the system's installation. This
            // choice picks the folder measured for the size here, and --user or --system on
            // removal.
            const bool user = isBelow(folder, dataHome());
            item.installer = user ? Installer::FlatpakUser : Installer::Flatpak;
            item.package = flatpakId.isEmpty() ? item.bundleID : flatpakId;
            item.bundleID = item.package;
            const QString installation =
                user ? dataHome() + QStringLiteral("/flatpak") : m_roots.flatpakSystem;
            item.sizePaths = {installation + QStringLiteral("/app/") + item.package};
            Cache& cache = cacheOf(state);
            if (!cache.flatpakRead) {
                // Set before the run, so that a missing or failing flatpak is tried once and not
                // for each entry. Versions then stay empty.
                cache.flatpakRead = true;
                QByteArray out;
                if (run({QStringLiteral("flatpak"), QStringLiteral("list"), QStringLiteral("--app"),
                         QStringLiteral("--columns=application,version")},
                        &out, nullptr) == 0) {
                    for (const QByteArray& line : out.split('\n')) {
                        const QList<QByteArray> cols = line.split('\t');
                        // run() merges error output into the same bytes, and a line without a tab,
                        // such as a warning, is passed over here.
                        if (cols.size() >= 2)
                            cache.flatpakVersions.insert(QString::fromUtf8(cols[0]).trimmed(),
                                                         QString::fromUtf8(cols[1]).trimmed());
                    }
                }
            }
            item.version = cache.flatpakVersions.value(item.package);
        } else if (!snapName.isEmpty() || snapFolder) {
            item.installer = Installer::Snap;
            // Without the key, the name is the part before the first underscore: "firefox_firefox"
            // gives "firefox".
            item.package = snapName.isEmpty() ? item.bundleID.section(QLatin1Char('_'), 0, 0) : snapName;
            item.bundleID = item.package;
            item.version = snapVersion(m_roots.snapMount + QLatin1Char('/') + item.package +
                                       QStringLiteral("/current/meta/snap.yaml"));
            const QDir snaps(m_roots.snapd + QStringLiteral("/snaps"));
            // Matches names such as "firefox_123.snap", so each revision kept on disk counts
            // towards the size.
            for (const QString& f : snaps.entryList({item.package + QStringLiteral("_*.snap")}, QDir::Files))
                item.sizePaths << snaps.filePath(f);
            // No snap file leaves nothing to measure, so the size is stated as 0.
            if (item.sizePaths.isEmpty())
                item.knownBytes = 0;
        } else if (!userFolder) {
            // Entries below the home folder are left out, as dpkg packages do not install files
            // there.
            needOwner << items.size();
        }
        items << item;
        programs << entry.program();
    }

    QHash<QString, QStringList> owners;
    if (!needOwner.isEmpty()) {
        QStringList paths;
        for (qsizetype i : needOwner)
            paths << items[i].path;
        owners = DpkgDatabase::owners(m_platform.commands(), m_roots.dpkgAdminDir, paths);
    }
    for (InstalledItem& item : items) {
        // Flatpak and Snap items were completed in the first pass.
        if (item.installer != Installer::None) {
            found(item);
            continue;
        }
        const QStringList packages = owners.value(item.path);
        if (!packages.isEmpty()) {
            Cache& cache = cacheOf(state);
            if (!cache.dpkgRead) {
                cache.dpkgRead = true;
                cache.dpkg = DpkgDatabase::read(m_roots.dpkgAdminDir);
            }
            item.installer = Installer::Deb;
            // If several packages own the entry, the first one listed stands for it.
            item.package = packages.first();
            // dpkg-query may name a package that the table of installed ones lacks. The item is
            // then still a Deb item, without version or known size.
            if (const DpkgPackage* p = cache.dpkg.package(item.package)) {
                item.version = p->version;
                // -1 stands for an absent size and must not be multiplied. Otherwise KiB become
                // bytes: 2048 gives 2097152.
                if (p->installedKiB >= 0)
                    item.knownBytes = p->installedKiB * 1024;
            }
            item.isSystem = cache.dpkg.isSystemPackage(item.package);
            found(item);
            continue;
        }
        // Not an installer's: what the user placed is the folder of ~/Applications or /opt the
        // program lies in, or an AppImage anywhere in the home folder; any other program (a
        // script in ~/bin, say) is not taken to be the application: the entry stands for itself.
        const QString program = programs.at(&item - items.data());
        QString target;
        // A bare command such as "firefox" is not looked up in PATH, and broken quoting gives an
        // empty program. Both leave target empty, so the item keeps the entry file as its path.
        if (QDir::isAbsolutePath(program)) {
            for (const QString& placed : placedFolders()) {
                if (isBelow(program, placed))
                    target = placedItemOf(program, placed);
            }
            if (target.isEmpty() && isBelow(program, m_platform.paths().homePath()) &&
                program.endsWith(QLatin1String(".appimage"), Qt::CaseInsensitive))
                target = program;
        }
        // From here the item is the program and no longer its entry: "/opt/app/bin/run" makes the
        // path "/opt/app". Claiming that path keeps walkPlaced() from listing it a second time,
        // and extraRelatedSearches() covers the entry left behind in the user's applications
        // folder.
        if (!target.isEmpty()) {
            item.sizePaths = {target};
            item.path = target;
            state.claimedPaths.insert(target);
        }
        found(item);
    }
}

// Reports what lies directly in a placed folder and was not claimed by an entry. Names that start
// with a dot are skipped.
void LinuxAppInventory::walkPlaced(const QString& folder, WalkState& state, const Found& found) const
{
    QList<QByteArray> names;
    if (!JunkLocations::listFolder(QFile::encodeName(folder), &names))
        return;
    std::sort(names.begin(), names.end());
    QStringList paths;
    for (const QByteArray& raw : names) {
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(raw);
        if (!raw.startsWith('.') && !state.claimedPaths.contains(path))
            paths << path;
    }
    // Outside the home folder, files of packages are dropped, with one query for all candidates.
    // An empty answer, also after a failed query, drops nothing.
    if (!isBelow(folder, m_platform.paths().homePath()) && !paths.isEmpty()) {
        const QHash<QString, QStringList> owned =
            DpkgDatabase::owners(m_platform.commands(), m_roots.dpkgAdminDir, paths);
        paths.removeIf([&](const QString& p) { return owned.contains(p); }); // a package's files
    }
    for (const QString& path : paths) {
        state.claimedPaths.insert(path);
        found(describe(path));
    }
}

// The segment makes no difference here: describe() tells the kinds of add-on apart by what it
// finds at the path.
void LinuxAppInventory::walkAddOns(int, const QString& folder, const Found& found) const
{
    QList<QByteArray> names;
    if (!JunkLocations::listFolder(QFile::encodeName(folder), &names))
        return;
    std::sort(names.begin(), names.end());
    for (const QByteArray& raw : names) {
        if (!raw.startsWith('.'))
            found(describe(folder + QLatin1Char('/') + QFile::decodeName(raw)));
    }
}

// Takes one of three ways: a .desktop file is read as an entry, a real folder with a readable
// metadata.json is described from that, and anything else from its file name alone. The name
// starts as the file name, so a malformed file still gives a named item.
InstalledItem LinuxAppInventory::describe(const QString& path) const
{
    InstalledItem item;
    item.path = path;
    const QString fileName = QFileInfo(path).fileName();
    item.name = fileName;
    if (fileName.endsWith(QLatin1String(".desktop"))) {
        const DesktopEntry entry = DesktopEntry::read(path);
        const QString name = entry.localized(QStringLiteral("Name"), kLanguages);
        if (!name.isEmpty())
            item.name = name;
        item.nameKey = entry.string(QStringLiteral("Name"));
        item.iconName = entry.string(QStringLiteral("Icon"));
        item.bundleID = fileName.chopped(8);
        return item;
    }
    QFile metadata(path + QStringLiteral("/metadata.json"));
    if (isFolder(path) && metadata.open(QIODevice::ReadOnly)) {
        // Reads at most 1 MiB. Text that is cut off or malformed parses to an empty object, so the
        // name and id fall back on the file name and the version stays empty.
        QJsonObject json = QJsonDocument::fromJson(metadata.read(1 << 20)).object();
        if (json.contains(QLatin1String("KPlugin")))
            json = json.value(QLatin1String("KPlugin")).toObject(); // a Plasma widget
        // GNOME extensions write "name", "uuid" and "version", while the KPlugin block has "Name",
        // "Id" and "Version". The lower-case key is tried first.
        const QString name =
            json.value(QLatin1String("name")).toString(json.value(QLatin1String("Name")).toString());
        if (!name.isEmpty())
            item.name = name;
        item.nameKey = name;
        item.bundleID =
            json.value(QLatin1String("uuid")).toString(json.value(QLatin1String("Id")).toString(fileName));
        const QJsonValue version = json.contains(QLatin1String("version"))
                                       ? json.value(QLatin1String("version"))
                                       : json.value(QLatin1String("Version"));
        // The version may be a JSON number: 42 becomes "42". A missing one gives an empty string.
        item.version = version.isDouble() ? QString::number(version.toDouble()) : version.toString();
        return item;
    }
    item.nameKey = keyOfPlacedName(fileName);
    item.bundleID = item.nameKey;
    return item;
}

quint64 LinuxAppInventory::sizeOf(const InstalledItem& item) const
{
    return AppInventory::sizeOf(item);
}

QStringList LinuxAppInventory::relatedFolders(RelatedKind kind) const
{
    const QString home = m_platform.paths().homePath();
    switch (kind) {
    case RelatedKind::Preferences:
        return {env("XDG_CONFIG_HOME", home + QStringLiteral("/.config"))};
    case RelatedKind::Caches:
        return {env("XDG_CACHE_HOME", home + QStringLiteral("/.cache"))};
    case RelatedKind::Logs:
        return {env("XDG_STATE_HOME", home + QStringLiteral("/.local/state"))};
    case RelatedKind::AppSupport:
        return {dataHome()};
    case RelatedKind::Downloads: {
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // The downloads location can be configured as the home folder itself. It then counts as
        // none, since the whole home would otherwise be searched for related files.
        return downloads.isEmpty() || downloads == home ? QStringList() : QStringList{downloads};
    }
    // These kinds have no folder on this platform.
    case RelatedKind::SavedState:
    case RelatedKind::GrowlTickets:
        break;
    }
    return {};
}

// Each pair is a folder and the name to look for in it. Autostart is searched for every item; the
// sandbox data folders are named after the package, so they apply only to items of that installer.
QList<QPair<QString, QString>> LinuxAppInventory::extraRelatedSearches(const InstalledItem& item) const
{
    const QString home = m_platform.paths().homePath();
    const QString config = env("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    QList<QPair<QString, QString>> out{{config + QStringLiteral("/autostart"), item.bundleID}};
    if (item.installer == Installer::Flatpak || item.installer == Installer::FlatpakUser)
        out.append({home + QStringLiteral("/.var/app"), item.package});
    if (item.installer == Installer::Snap)
        out.append({home + QStringLiteral("/snap"), item.package});
    // A path that is not an entry file means that the item was moved to its program or found in a
    // placed folder, so its entry is not the item itself.
    if (item.installer == Installer::None && !item.path.endsWith(QLatin1String(".desktop")))
        out.append(
            {dataHome() + QStringLiteral("/applications"), item.bundleID}); // the entry of a placed file
    return out;
}

// Joins fixed system and home folders with everything that segmentPaths() and relatedFolders()
// name, so a folder added to an existing segment or kind is covered here without a second change.
QStringList LinuxAppInventory::protectedFolders() const
{
    const QString home = m_platform.paths().homePath();
    QStringList out{QStringLiteral("/"),
                    home,
                    QFileInfo(home).absolutePath(),
                    QStringLiteral("/root"),
                    QStringLiteral("/home"),
                    QStringLiteral("/usr"),
                    QStringLiteral("/usr/share"),
                    QStringLiteral("/usr/local"),
                    QStringLiteral("/etc"),
                    QStringLiteral("/var"),
                    QStringLiteral("/opt"),
                    home + QStringLiteral("/.local"),
                    home + QStringLiteral("/.var"),
                    home + QStringLiteral("/.var/app"),
                    home + QStringLiteral("/snap"),
                    env("XDG_CONFIG_HOME", home + QStringLiteral("/.config")) + QStringLiteral("/autostart"),
                    dataHome() + QStringLiteral("/applications"),
                    qEnvironmentVariable("XDG_RUNTIME_DIR")};
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                          QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation,
                          QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation,
                          QStandardPaths::TemplatesLocation, QStandardPaths::PublicShareLocation})
        out << QStandardPaths::writableLocation(location);
    for (int s = 0; s < 3; ++s)
        out += segmentPaths(s);
    // Relies on the kinds being numbered from 0 without gaps and on GrowlTickets being the last. A
    // kind added after it would be left out.
    for (int k = 0; k <= int(RelatedKind::GrowlTickets); ++k)
        out += relatedFolders(RelatedKind(k));
    // An unset XDG_RUNTIME_DIR or an unknown standard location leaves an empty string, which names
    // no folder.
    out.removeAll(QString());
    return out;
}

// Blocks until the command ends, for up to 15 minutes. Gives the exit code, or -1 when the program
// is not found, does not finish or crashes. argv must hold at least the program name, and error is
// left untouched on success.
int LinuxAppInventory::run(const QStringList& argv, QByteArray* output, QString* error) const
{
    const CommandPath& commands = m_platform.commands();
    const QString program = commands.findExecutable(argv.first());
    if (program.isEmpty()) {
        if (error)
            *error = argv.first() + QStringLiteral(": not found");
        return -1;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), commands.searchPath());
    // Output stays untranslated, which parseSimulation() needs to recognise its lines.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    // Error messages arrive with the normal output, so the text handed to error below includes
    // them.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A command that asks a question reads end of file instead of waiting for an answer that
    // nobody can give.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, argv.mid(1));
    // Removals may download nothing but can still take minutes (triggers, large packages).
    if (!process.waitForFinished(15 * 60 * 1000)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess object is destroyed.
        process.waitForFinished();
        if (error)
            *error = argv.first() + QStringLiteral(": did not finish");
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit) {
        if (error)
            *error = argv.first() + QStringLiteral(": crashed");
        return -1;
    }
    if (error && process.exitCode() != 0)
        *error = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return process.exitCode();
}

// Reads the lines in which apt-get -s announces removals: "Remv libfoo:i386 [1.0]" gives "libfoo".
// The 5 skips "Remv " with its blank, and the architecture is cut so that names compare equal to
// item.package.
QStringList LinuxAppInventory::parseSimulation(const QByteArray& output)
{
    QStringList out;
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("Remv "))
            continue;
        QString name = QString::fromUtf8(line.mid(5)).section(QLatin1Char(' '), 0, 0);
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        if (colon > 0)
            name.truncate(colon);
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

// Asks apt-get for a simulated removal, which changes nothing. An empty list means "nothing else"
// only while *ok is true; after a failed simulation it means "not known". ok must not be null.
QStringList LinuxAppInventory::removalTakesAlso(const InstalledItem& item, bool* ok) const
{
    *ok = true;
    if (item.installer != Installer::Deb)
        return {};
    QByteArray out;
    if (run({QStringLiteral("apt-get"), QStringLiteral("-s"), QStringLiteral("remove"), QStringLiteral("--"),
             item.package},
            &out, nullptr) != 0) {
        *ok = false;
        return {};
    }
    QStringList others = parseSimulation(out);
    // The simulation lists the package itself among the removals.
    others.removeAll(item.package);
    return others;
}

// Deb packages go through PackageKit when the removal takes nothing else, and otherwise through
// apt-get. The switch only builds the command for Deb, Flatpak and Snap; the name check and the
// run after it are common to them. Items without an installer are left to the base class.
bool LinuxAppInventory::removeWithInstaller(const InstalledItem& item, QString* error) const
{
    QStringList argv;
    switch (item.installer) {
    case Installer::Deb: {
        if (isSafePackageName(item.package) && m_roots.packageKit) {
            const PackageKitClient packageKit(m_roots.systemBusAddress);
            // PackageKit is told never to take other packages; a removal that takes some (the user
            // saw them in the confirmation and ticked the record) goes to apt-get as confirmed.
            bool known = false;
            // The order counts: removalTakesAlso() sets known, so known must be tested after the
            // call. Without that test a failed simulation would look like a removal that takes
            // nothing else.
            if (packageKit.isAvailable() && removalTakesAlso(item, &known).isEmpty() && known) {
                QString why;
                switch (packageKit.removePackage(item.package, &why)) {
                case PackageKitClient::Outcome::Removed:
                    return true;
                // A failure ends the removal with PackageKit's reason. Only Unavailable goes on to
                // apt-get.
                case PackageKitClient::Outcome::Failed:
                    if (error)
                        *error = why;
                    return false;
                case PackageKitClient::Outcome::Unavailable:
                    break;
                }
            }
        }
        // Found here and passed as a full path, because run() looks up only the first word, which
        // is pkexec for a user who is not root, and pkexec starts its program with a minimal
        // environment.
        const QString aptGet = m_platform.commands().findExecutable(QStringLiteral("apt-get"));
        if (aptGet.isEmpty()) {
            if (error)
                *error = QStringLiteral("apt-get: not found");
            return false;
        }
        if (::geteuid() != 0)
            argv << QStringLiteral("pkexec");
        // --yes is needed because run() gives the command no input to confirm with. The "--" ends
        // the options, so the name after it is read as a package.
        argv << aptGet << QStringLiteral("remove") << QStringLiteral("--yes") << QStringLiteral("--")
             << item.package;
        break;
    }
    case Installer::Flatpak:
    case Installer::FlatpakUser:
        argv << QStringLiteral("flatpak") << QStringLiteral("uninstall") << QStringLiteral("--noninteractive")
             << (item.installer == Installer::FlatpakUser ? QStringLiteral("--user")
                                                          : QStringLiteral("--system"))
             << QStringLiteral("--") << item.package;
        break;
    case Installer::Snap:
        argv << QStringLiteral("snap") << QStringLiteral("remove") << QStringLiteral("--") << item.package;
        break;
    case Installer::None:
        return AppInventory::removeWithInstaller(item, error);
    }
    // Reached by the three package installers before anything is run: an empty name or one that
    // starts with '-' stops the removal here.
    if (!isSafePackageName(item.package)) {
        if (error)
            *error = QStringLiteral("no package name");
        return false;
    }
    return run(argv, nullptr, error) == 0;
}

} // namespace platform

/*
 * Finds the installed browsers, measures their data categories and cleans single categories on
 * request. getBrowserArr() matches application names against the catalogue keys, and
 * getSubArrWithKey() hangs the category nodes from the resource plist under each match. valueOf()
 * and cleanCategory() then pick a rule set by the family of the parent node, so parObj and family
 * must be set before either runs. Counted categories mostly go through ToGetDB, while file removal
 * goes through deleteFileWithPath(), which can refuse a path. The last functions match running
 * applications against the catalogue, for all browsers or just the ticked ones.
 */
#include "tools/browser/BrowserCatalogue.h"

#include "base/Log.h"
#include "base/PlistFile.h"
#include "base/TreeSize.h"
#include "common/CommUti.h"
#include "exec/FileRemoval.h"
#include "platform/Platform.h"
#include "platform/SafeTree.h"
#include "tools/browser/ToGetDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// These are compared with the category keys of the resource plist, character for character. A
// spelling that differs from the plist sends the category to the fallback of its family, or leaves
// it without a rule.
const QString kBrowsingHistory = QStringLiteral("Browsing History");
const QString kDownloadsHistory = QStringLiteral("Downloads History");
const QString kCookies = QStringLiteral("Cookies");
const QString kCaches = QStringLiteral("Caches");
const QString kSession = QStringLiteral("Session");
const QString kSavePassword = QStringLiteral("Save Password");

// safariPath() puts the user name in place of %@ before any of these is used.
const char kRecentlyClosed[] = "/Users/%@/Library/Safari/RecentlyClosedTabs.plist";
const char kDownloadsPlist[] = "/Users/%@/Library/Safari/Downloads.plist";
const char kSafariLocalStorage[] = "/Users/%@/Library/Safari/LocalStorage/";
const char kWebKitLocalStorage[] = "/Users/%@/Library/WebKit/LocalStorage/";
const char kSafariFolder[] = "/Users/%@/Library/Safari";

// lstat does not follow a final link, so a link whose target is gone still counts as existing. Any
// failure of the call counts as absent.
bool exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The entries of folder whose names contain word, as "folder/name" in exact bytes.
QList<QByteArray> entriesContaining(const QString& folder, const char* word)
{
    QList<QByteArray> names, out;
    const QByteArray dir = QFile::encodeName(folder);
    if (folder.isEmpty() || !platform::JunkLocations::listFolder(dir, &names))
        return out;
    // The match is case-sensitive and may fall anywhere in the name: "Session" finds "Last
    // Session" but not "session". Names stay raw bytes so that one which does not decode cleanly
    // can still be measured and removed.
    for (const QByteArray& name : names) {
        if (name.contains(word))
            out << dir + '/' + name;
    }
    return out;
}

// An empty list gives 0, so a folder that is missing or has no match shows as zero bytes.
qint64 sizeOfAll(const QList<QByteArray>& paths)
{
    qint64 total = 0;
    for (const QByteArray& p : paths)
        total += qint64(TreeSize::measure(p).bytes);
    return total;
}

// Records a size and marks the count as not applicable, so that at most one of the two numbers is
// valid. The text is only returned; getSubArrWithKey() stores it in c.size.
QString setBytes(BrowerObj& c, qint64 bytes)
{
    c.bytes = bytes;
    c.count = -1;
    return BrowserCatalogue::sizeText(bytes);
}

// The counterpart of setBytes() for categories valued in items: the count is kept and bytes
// becomes -1.
QString setCount(BrowerObj& c, qint64 count)
{
    c.count = count;
    c.bytes = -1;
    return BrowserCatalogue::countText(count);
}

// Puts a node into its cleaned state. Unlike setBytes() and setCount() it writes c.size itself,
// because the delete functions return nothing. With counted true the node ends with count 0 and
// bytes -1, otherwise the other way round, matching the unit in the text.
void setAfter(BrowerObj& c, const QString& text, bool counted)
{
    c.size = text;
    c.bytes = counted ? -1 : 0;
    c.count = counted ? 0 : -1;
}

// The result of each removal is dropped, so one entry that is refused or fails does not stop the
// rest.
void removeEntries(const QList<QByteArray>& paths)
{
    for (const QByteArray& p : paths)
        BrowserCatalogue::deleteFileWithPath(p);
}

// Clears the immutable and append-only flags of the item itself, through a descriptor of it.
class FlagClearer : public platform::SafeTree::Visitor {
public:
    // Returning false keeps the walk out of the folder, so the flags of its contents are left as
    // they are.
    bool enter(const platform::SafeTree::Entry& e) override
    {
        platform::SafeTree::clearProtectiveFlags(e.fd);
        return false;
    }
    void entry(const platform::SafeTree::Entry& e) override
    {
        if (!S_ISREG(e.st.st_mode))
            return; // links and devices carry no flags of their own here
        // O_NONBLOCK keeps the open from hanging if the name has meanwhile become a pipe. A failed
        // open just leaves the flags in place.
        const int fd = platform::SafeTree::openEntry(e, O_RDONLY | O_NONBLOCK);
        if (fd >= 0) {
            platform::SafeTree::clearProtectiveFlags(fd);
            ::close(fd);
        }
    }
};

} // namespace

// Builds one browser node for each pair of application and key where the name contains the key.
// The key loop does not stop at the first match, so an application whose name contains two keys
// yields two nodes, each with its own categories.
QList<BrowerObjPtr> BrowserCatalogue::getBrowserArr()
{
    const platform::Platform& p = platform::current();
    const platform::AppInventory& inventory = p.appInventory();
    const QStringList keys = p.browserProfiles().browserKeys();
    QList<BrowerObjPtr> browsers;
    platform::WalkState state;
    for (const QString& folder : inventory.segmentPaths(0)) {
        inventory.walk(0, folder, state, [&](const platform::InstalledItem& item) {
            // Without a name the last part of the path stands in: "/Applications/Safari.app" gives
            // "Safari.app", which still contains the key "Safari".
            const QString name = item.name.isEmpty() ? item.path.section(QLatin1Char('/'), -1) : item.name;
            for (const QString& key : keys) {
                if (!name.contains(key))
                    continue;
                auto browser = std::make_shared<BrowerObj>();
                browser->name = name;
                browser->isSelect = 1;
                browser->iconName = item.iconName.isEmpty() ? item.path : item.iconName;
                browser->key = key;
                browser->family = p.browserProfiles().ruleFamily(key, name);
                browser->path = item.path;
                browsers.append(browser);
                // Has to follow the assignments above, because measuring the categories reads
                // browser->family through parObj.
                getSubArrWithKey(key, browser);
            }
        });
    }
    return browsers;
}

// Adds a category node for each entry stored under key in the resource plist and measures it at
// once. QVariantMap iterates in key order, so the categories come out sorted by key. A key that
// the plist lacks gives an empty map and a browser without categories.
void BrowserCatalogue::getSubArrWithKey(const QString& key, const BrowerObjPtr& browser)
{
    const platform::Platform& p = platform::current();
    const QVariantMap resource = PlistFile::readDictionary(
        p.resources().pathForResource(p.browserProfiles().resourceName(), QStringLiteral("plist")));
    const QVariantMap categories = resource.value(key).toMap();
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        auto category = std::make_shared<BrowerObj>();
        // A plain pointer, since the browser already owns the category through chrArr and a shared
        // one would form a cycle that never frees. It must be set before valueOf(), which finds no
        // rule set without a parent.
        category->parObj = browser.get();
        category->name = it.key();
        category->urlStr = it.value().toString();
        category->iconName = getIconWithKey(it.key());
        // Besides returning the text, this fills in bytes and count on the node.
        category->size = valueOf(*category);
        category->isSelect = 1;
        browser->chrArr.append(category);
    }
}

// A key missing from the table gives an empty icon name.
QString BrowserCatalogue::getIconWithKey(const QString& key)
{
    static const QHash<QString, QString> icons{
        {kBrowsingHistory, QStringLiteral("icon_history")},
        {kDownloadsHistory, QStringLiteral("icon_download")},
        {QStringLiteral("Download History"), QStringLiteral("icon_download")},
        {kCookies, QStringLiteral("icon_cookies")},
        {kCaches, QStringLiteral("icon_caches")},
        {kSession, QStringLiteral("icon_autofill")},
        {kSavePassword, QStringLiteral("icon_password")},
        {QStringLiteral("Form Values"), QStringLiteral("icon_tabform")},
    };
    return icons.value(key);
}

QString BrowserCatalogue::labelWithKey(const QString& key)
{
    static const QHash<QString, QString> labels{
        {kBrowsingHistory, QStringLiteral("浏览历史")},
        {kDownloadsHistory, QStringLiteral("下载历史")},
        {QStringLiteral("Download History"), QStringLiteral("下载历史")},
        {kCookies, QStringLiteral("Cookies")},
        {kCaches, QStringLiteral("缓存")},
        {kSession, QStringLiteral("自动填写值")},
        {kSavePassword, QStringLiteral("已储存的密码")},
        {QStringLiteral("Form Values"), QStringLiteral("表单")},
    };
    // A key without a label is shown as it is.
    return labels.value(key, key);
}

QString BrowserCatalogue::countText(qint64 count)
{
    return QString::asprintf("%d项", int(count));
}

QString BrowserCatalogue::sizeText(qint64 bytes)
{
    return CommUti::longlongDiskSize(bytes);
}

// Measures a category with the rules of its browser's family and returns the value text. The
// family must match exactly; a node without a parent or with another family gets an empty text and
// -1 in both numbers.
QString BrowserCatalogue::valueOf(BrowerObj& c)
{
    const QString family = c.parObj ? c.parObj->family : QString();
    if (family == QLatin1String("Google Chrome"))
        return getGoogleFileSizeWithBrower(c);
    if (family == QLatin1String("Firefox"))
        return getFirefoxSizeWithBrower(c);
    if (family == QLatin1String("Opera"))
        return getOpearSizeWithBrower(c);
    if (family == QLatin1String("Safari"))
        return getSafariSizeWithBrower(c);
    c.bytes = c.count = -1;
    return QString();
}

// Cleans one category with the same choice of family as valueOf(), so a node is cleaned by the
// rule set that measured it.
void BrowserCatalogue::cleanCategory(BrowerObj& c)
{
    const QString family = c.parObj ? c.parObj->family : QString();
    if (family == QLatin1String("Google Chrome"))
        deleteGoogleWithBrower(c);
    else if (family == QLatin1String("Firefox"))
        deleteFirefoxWithBrower(c);
    else if (family == QLatin1String("Opera"))
        deleteOpearWithBrower(c);
    else if (family == QLatin1String("Safari"))
        deleteSafariWithBrower(c);
    // Needed for a family without rules, where none of the branches ran; the four delete functions
    // clear the tick themselves.
    c.isSelect = 0;
}

// ---- Google Chrome ----

QString BrowserCatalogue::getGoogleFileSizeWithBrower(BrowerObj& c)
{
    // What the path stands for depends on the category: the folder searched for Session, the
    // argument of the ToGetDB query for the four counted ones, and the item to size for the
    // others.
    const QString path = resolvedPath(c);
    ToGetDB* db = ToGetDB::returnToGetDB();
    if (c.name == kSession)
        return setBytes(c, sizeOfAll(entriesContaining(path, "Session")));
    if (c.name == kSavePassword)
        return setCount(c, db->getGooglePasswordItems(path));
    if (c.name == kDownloadsHistory)
        return setCount(c, db->getGoogleDownloadItems(path));
    if (c.name == kBrowsingHistory)
        return setCount(c, db->getGoogleHistoryItems(path));
    if (c.name == kCookies)
        return setCount(c, db->getGoogleCookiesItems(path));
    // Other keys, Caches among them, are valued by size on disk.
    return setBytes(c, fileSizeWithPath(path));
}

void BrowserCatalogue::deleteGoogleWithBrower(BrowerObj& c)
{
    // The branches mirror getGoogleFileSizeWithBrower(). A category moved from one unit to the
    // other there needs the same change of counted here, or its value would switch units after
    // cleaning.
    const QString path = resolvedPath(c);
    ToGetDB* db = ToGetDB::returnToGetDB();
    bool counted = true;
    if (c.name == kSession) {
        removeEntries(entriesContaining(path, "Session"));
        counted = false;
    } else if (c.name == kSavePassword) {
        db->toDeletePasswordWith(path);
    } else if (c.name == kDownloadsHistory) {
        db->toDeleteDownloadWith(path);
    } else if (c.name == kBrowsingHistory) {
        db->toDeleteHistoryWith(path);
    } else if (c.name == kCookies) {
        db->toDeleteGoogleCookiesWith(path);
    } else {
        deleteFileWithPath(path);
        counted = false;
    }
    setAfter(c, counted ? QStringLiteral("0 项") : QStringLiteral("0 byte"), counted);
    c.isSelect = 0;
}

// ---- Firefox ----

QString BrowserCatalogue::getFirefoxSizeWithBrower(BrowerObj& c)
{
    // Unlike the Chrome rules there is no fallback: a key outside this set gets no value at all.
    static const QSet<QString> known{kCaches,           kCookies,      kBrowsingHistory,
                                     kDownloadsHistory, kSavePassword, kSession};
    if (!known.contains(c.name)) {
        c.bytes = c.count = -1;
        return QString();
    }
    // The template leads to the folder in which the profile is looked up, not to the data itself.
    // Without a profile the category is valued at 0 bytes.
    const QString profile = getDefaultWithPath(resolvedPath(c));
    if (profile.isEmpty())
        return setBytes(c, 0);
    // Takes entries with lower-case "cache" in their name, so "cache2" counts and "Cache" does
    // not.
    if (c.name == kCaches)
        return setBytes(c, sizeOfAll(entriesContaining(profile, "cache")));
    if (c.name == kCookies)
        return setBytes(c, fileSizeWithPath(profile + QStringLiteral("/cookies.sqlite")));
    if (c.name == kSession)
        return setBytes(c, fileSizeWithPath(profile + QStringLiteral("/sessionstore.js")));
    return setBytes(c, fileSizeWithPath(profile + QStringLiteral("/places.sqlite")));
}

void BrowserCatalogue::deleteFirefoxWithBrower(BrowerObj& c)
{
    static const QSet<QString> known{kCaches,           kCookies,      kBrowsingHistory,
                                     kDownloadsHistory, kSavePassword, kSession};
    // Cleared ahead of the early return so that a category without a rule loses its tick too,
    // while its value stays as measured.
    c.isSelect = 0;
    if (!known.contains(c.name))
        return; // no rule: only the tick goes
    const QString profile = getDefaultWithPath(resolvedPath(c));
    // With an empty profile this would be "/places.sqlite" at the root of the disk, which is why
    // the branches below test profile before they touch a file.
    const QString places = profile + QStringLiteral("/places.sqlite");
    ToGetDB* db = ToGetDB::returnToGetDB();
    bool counted = false;
    if (c.name == kCaches) {
        if (!profile.isEmpty())
            removeEntries(entriesContaining(profile, "cache"));
    } else if (c.name == kCookies) {
        if (!profile.isEmpty())
            deleteFileWithPath(profile + QStringLiteral("/cookies.sqlite"));
    } else if (c.name == kSession) {
        if (!profile.isEmpty())
            deleteFileWithPath(profile + QStringLiteral("/sessionstore.js"));
    } else {
        // Set before the profile test, so the node ends in items even when there was nothing to
        // clean. Rows are deleted through ToGetDB here instead of removing the file, since
        // holdsProtectedData() lists places.sqlite and deleteFileWithPath() would refuse it.
        counted = true;
        if (profile.isEmpty())
            ; // no profile: nothing outside one is touched
        else if (c.name == kBrowsingHistory)
            db->firefoxDeleteHistoryWith(places);
        else if (c.name == kDownloadsHistory)
            db->firefoxDeleteDownloadWith(places);
        else
            db->firefoxDeletePasswordWith(places);
    }
    setAfter(c, counted ? QStringLiteral("0 项") : QStringLiteral("0 byte"), counted);
}

// ---- Opera ----

QString BrowserCatalogue::getOpearSizeWithBrower(BrowerObj& c)
{
    const QString path = resolvedPath(c);
    ToGetDB* db = ToGetDB::returnToGetDB();
    // Session is valued by adding up the entries of the folder whose names contain the word, as
    // for Chrome.
    if (c.name == kSession)
        return setBytes(c, sizeOfAll(entriesContaining(path, "Session")));
    if (c.name == kBrowsingHistory)
        return setCount(c, db->getOperaHistoryItems(path));
    if (c.name == kDownloadsHistory)
        return setCount(c, db->getOperaDownloadItems(path));
    if (c.name == kSavePassword)
        return setCount(c, db->getOperaPasswordItems(path));
    if (c.name == kCookies || c.name == kCaches)
        return setBytes(c, fileSizeWithPath(path));
    // A category not named above has no value, where the Chrome rules would fall back to its size
    // on disk.
    c.bytes = c.count = -1;
    return QString();
}

void BrowserCatalogue::deleteOpearWithBrower(BrowerObj& c)
{
    const QString path = resolvedPath(c);
    ToGetDB* db = ToGetDB::returnToGetDB();
    // Cleared up front because a category matching no branch below skips setAfter(): it keeps its
    // value and loses just the tick.
    c.isSelect = 0;
    if (c.name == kSession) {
        removeEntries(entriesContaining(path, "Session"));
        setAfter(c, QStringLiteral("0 byte"), false);
    } else if (c.name == kBrowsingHistory || c.name == kDownloadsHistory || c.name == kSavePassword) {
        if (c.name == kBrowsingHistory)
            db->operaDeleteHistoryWith(path);
        else if (c.name == kDownloadsHistory)
            db->operaDeleteDownloadWith(path);
        else
            db->operaDeletePasswordWith(path);
        setAfter(c, QStringLiteral("0 项"), true);
    } else if (c.name == kCookies || c.name == kCaches) {
        deleteFileWithPath(path);
        setAfter(c, QStringLiteral("0 byte"), false);
    }
}

// ---- Safari ----

QString BrowserCatalogue::getSafariSizeWithBrower(BrowerObj& c)
{
    const QString path = resolvedPath(c);
    // No separator is added, so the resolved path has to end in one: "X/" gives "X/Metadata", but
    // "X" would give "XMetadata".
    if (c.name == kCaches)
        return setBytes(c, fileSizeWithPath(path + QStringLiteral("Metadata")) +
                               fileSizeWithPath(path + QStringLiteral("com.apple.Safari")));
    if (c.name == kBrowsingHistory) {
        // The file of recently closed tabs adds one item however many tabs it lists: 12 visits and
        // the file present give 13.
        const qint64 visits = ToGetDB::returnToGetDB()->getSafariBrowsingHistoryItems(path);
        return setCount(c, visits + (exists(safariPath(kRecentlyClosed)) ? 1 : 0));
    }
    if (c.name == kDownloadsHistory) {
        // A plist that cannot be read, or whose DownloadHistory is not a list, counts as 0 items.
        const auto plist = PlistFile::read(safariPath(kDownloadsPlist));
        const QVariant history = plist ? plist->toMap().value(QStringLiteral("DownloadHistory")) : QVariant();
        return setCount(c, history.typeId() == QMetaType::QVariantList ? history.toList().size() : 0);
    }
    // The value is the number of entries directly inside the two local storage folders: 3 in one
    // and 2 in the other give 5.
    if (c.name == kCookies)
        return setCount(c, getAllFileWithPath(safariPath(kSafariLocalStorage)).size() +
                               getAllFileWithPath(safariPath(kWebKitLocalStorage)).size());
    return setBytes(c, fileSizeWithPath(path));
}

void BrowserCatalogue::deleteSafariWithBrower(BrowerObj& c)
{
    const QString path = resolvedPath(c);
    bool counted = true;
    if (c.name == kCaches) {
        deleteFileWithPath(path + QStringLiteral("Metadata"));
        deleteFileWithPath(path + QStringLiteral("com.apple.Safari"));
        counted = false;
    } else if (c.name == kBrowsingHistory) {
        // Both parts of the measured value are removed, the visits through the database and the
        // recently closed tabs as a file.
        ToGetDB::returnToGetDB()->safariDeleteHistoryWith(path);
        if (exists(safariPath(kRecentlyClosed)))
            deleteFileWithPath(safariPath(kRecentlyClosed));
    } else if (c.name == kDownloadsHistory) {
        if (exists(safariPath(kDownloadsPlist)))
            deleteFileWithPath(safariPath(kDownloadsPlist));
    } else if (c.name == kCookies) {
        // Each folder is removed as a whole, not entry by entry. The trailing slash in the
        // templates is cut off by the QString form of deleteFileWithPath().
        for (const char* folder : {kSafariLocalStorage, kWebKitLocalStorage}) {
            if (exists(safariPath(folder)))
                deleteFileWithPath(safariPath(folder));
        }
    } else {
        deleteFileWithPath(path);
        counted = false;
    }
    setAfter(c, counted ? QStringLiteral("0 项") : QStringLiteral("0 byte"), counted);
    c.isSelect = 0;
}

// ---- Supporting operations ----

QString BrowserCatalogue::userName()
{
    return platform::current().system().userName();
}

qint64 BrowserCatalogue::fileSizeWithPath(const QString& path)
{
    // An empty path comes from a category without a template; it must not reach the measuring code
    // as a name.
    if (path.isEmpty())
        return 0;
    return qint64(TreeSize::measure(QFile::encodeName(path)).bytes);
}

QStringList BrowserCatalogue::getAllFileWithPath(const QString& path)
{
    if (path.isEmpty())
        return {};
    // Lists direct children only. Hidden and System bring in dot files and entries such as broken
    // links, which QDir otherwise leaves out. The order does not matter because the callers here
    // just take the number of entries.
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                QDir::Unsorted);
}

QString BrowserCatalogue::getDefaultWithPath(const QString& path)
{
    return path.isEmpty() ? QString() : platform::current().browserProfiles().firefoxProfile(path);
}

// Tells whether an item must be kept because it is, or directly contains, user data such as
// bookmarks, preferences or extensions. A folder "Default" holding "Bookmarks" is refused, just as
// "Bookmarks" itself is. Names are compared as exact bytes, and the search goes one level deep.
bool BrowserCatalogue::holdsProtectedData(const QByteArray& fsPath)
{
    static const QSet<QByteArray> names{
        "Bookmarks",
        "Bookmarks.bak",
        "Bookmarks.plist",
        "bookmarkbackups",
        "places.sqlite",
        "Preferences",
        "Secure Preferences",
        "prefs.js",
        "user.js",
        "Extensions",
        "extensions",
        "extensions.json",
        "Extension State",
        "Extension Rules",
        "Local Extension Settings",
        "Sync Extension Settings",
        "Extension Scripts",
    };
    // Takes the part after the last slash; a path without a slash is compared whole, because
    // lastIndexOf() then gives -1 and mid() starts at 0. A trailing slash would leave an empty
    // name.
    if (names.contains(fsPath.mid(fsPath.lastIndexOf('/') + 1)))
        return true;
    struct stat st;
    // lstat reports a link as a link, so a link to a folder is judged by its own name and the
    // target is not listed.
    if (::lstat(fsPath.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    QList<QByteArray> entries;
    platform::JunkLocations::listFolder(fsPath, &entries);
    return std::any_of(entries.begin(), entries.end(), [](const QByteArray& n) { return names.contains(n); });
}

bool BrowserCatalogue::deleteFileWithPath(const QString& path)
{
    // Trailing slashes go so that the name check in holdsProtectedData() sees the last part of the
    // path: "/a/b//" becomes "/a/b". The size test keeps a lone "/" from turning into an empty
    // path.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return deleteFileWithPath(exec::FileRemoval::fileSystemRepresentation(trimmed));
}

// Removes one file or folder after a fixed series of checks and returns true when it is gone or
// was not there. False means that a check refused the path or the removal did not succeed. The
// QString form ends here too, so both obey the same checks.
bool BrowserCatalogue::deleteFileWithPath(const QByteArray& fsPath)
{
    if (!exec::FileRemoval::isRemovablePath(fsPath))
        return false;
    struct stat st;
    if (::lstat(fsPath.constData(), &st) != 0)
        return true; // nothing there
    // Must stay ahead of the flag clearing below, so that a refused item keeps its protective
    // flags.
    if (holdsProtectedData(fsPath)) {
        blog("--delete file error ---::%@", QFile::decodeName(fsPath));
        return false;
    }
    // An immutable or append-only item cannot be unlinked, so its flags have to go before the
    // deletable test and the removal.
    FlagClearer clearer;
    platform::SafeTree::walk(fsPath.toStdString(), clearer);
    if (!exec::FileRemoval::isDeletableFileAtPath(fsPath))
        return false;
    return exec::FileRemoval::remove(fsPath) == exec::FileRemoval::Result::Removed;
}

QString BrowserCatalogue::resolvedPath(const BrowerObj& c)
{
    // A category without a template gives an empty path, which the size and listing helpers treat
    // as nothing there.
    return c.urlStr.isEmpty() ? QString() : platform::current().browserProfiles().resolveTemplate(c.urlStr);
}

QString BrowserCatalogue::safariPath(const char* format)
{
    QString path = QString::fromUtf8(format);
    // The user name goes in before the path is resolved: with the user "user1" the Safari folder
    // becomes "/Users/user1/Library/Safari" and only then passes through resolve().
    path.replace(QLatin1String("%@"), userName());
    return platform::current().paths().resolve(path);
}

// Any failure of access() gives false, so a Safari folder that does not exist is reported as not
// writable too.
bool BrowserCatalogue::isSafariFolderWritable()
{
    return ::access(QFile::encodeName(safariPath(kSafariFolder)).constData(), W_OK) == 0;
}

// ---- Running browsers ----

namespace {

// Adds a name to a comma-separated list: "Safari" and then "Firefox" give "Safari,Firefox". A null
// names means that the caller does not want the text. Passing both values to one arg() call keeps
// a "%1" inside a name from being replaced.
void appendName(QString* names, const QString& name)
{
    if (names)
        *names = names->isEmpty() ? name : QStringLiteral("%1,%2").arg(*names, name);
}

} // namespace

// Lists the running applications that the catalogue knows as browsers, ticked or not. Text already
// in names is kept and added to.
QList<platform::RunningApp> BrowserCatalogue::runningBrowsers(QString* names)
{
    const platform::Platform& p = platform::current();
    QList<platform::RunningApp> out;
    for (const platform::RunningApp& app : p.workspace().launchedApplications()) {
        if (p.browserProfiles().runningBrowserKey(app).isEmpty())
            continue;
        appendName(names, app.name);
        out.append(app);
    }
    return out;
}

// Narrows the running applications to instances of browsers with a tick. Applications form the
// outer loop, so the result follows their order and holds each launched entry at most once.
QList<platform::RunningApp> BrowserCatalogue::runningTickedBrowsers(const QList<BrowerObjPtr>& browsers,
                                                                    QString* names)
{
    const platform::Platform& p = platform::current();
    QList<platform::RunningApp> out;
    for (const platform::RunningApp& app : p.workspace().launchedApplications()) {
        for (const BrowerObjPtr& b : browsers) {
            // Testing against 0 lets a partly ticked browser (2) count as well, since some of its
            // categories are still to be cleaned.
            if (b->isSelect != 0 && p.browserProfiles().isInstanceOf(app, b->key, b->name)) {
                appendName(names, app.name);
                out.append(app);
                break; // one instance is closed once, however many rows it matches
            }
        }
    }
    return out;
}

// Ignores the tick and stops at the first running instance that matches the key and name of this
// browser.
bool BrowserCatalogue::isRunning(const BrowerObj& browser)
{
    const platform::Platform& p = platform::current();
    for (const platform::RunningApp& app : p.workspace().launchedApplications()) {
        if (p.browserProfiles().isInstanceOf(app, browser.key, browser.name))
            return true;
    }
    return false;
}

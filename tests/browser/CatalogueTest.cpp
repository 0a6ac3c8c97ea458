// The browser catalogue on fixture profiles: detection, every count and delete on databases with
// the browsers' own schemas, locked, malformed and incomplete databases, the Firefox profile
// choice, Safari's fixed paths, size texts, and what cleaning must never touch.

#include "base/Log.h"
#include "platform/linux/LinuxBrowserProfiles.h"
#include "platform/macos/MacBrowserProfiles.h"
#include "platform/macos/MacPaths.h"
#include "tests/browser/BrowserFixture.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/browser/BrowserCatalogue.h"
#include "tools/browser/ToGetDB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace browserfixture;

namespace {

// Tests browser detection, counting and cleaning in-process, on small databases and files laid out
// below the test home. The fixture clears old profiles, installs a fake platform and shortens the
// wait on locked databases. A test writes its files first, then lists one application as a
// browser, which measures its categories, and cleans through the category nodes. Results are read
// from two sides: the node's own text and the tables or files on disk. The macOS tests reuse this
// setup and swap in other paths and profile rules.
QString configHome()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME");
}
// An unset variable gives an empty string, here and in configHome, and the paths built on it would
// start at the file system root. The test environment therefore has to set both before the fixture
// runs.
QString cacheHome()
{
    return qEnvironmentVariable("XDG_CACHE_HOME");
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The home is shared by the tests of this process, so profiles from an earlier test would
        // otherwise be counted in the next one. A folder that does not exist is no error for
        // removeRecursively.
        for (const QString& dir :
             {configHome() + QStringLiteral("/google-chrome"), configHome() + QStringLiteral("/opera"),
              cacheHome() + QStringLiteral("/google-chrome"), cacheHome() + QStringLiteral("/mozilla"),
              TestEnv::home() + QStringLiteral("/.mozilla")})
            QDir(dir).removeRecursively();
        m_fakes = fake::installPlatform();
        // The same folder string is the key under which installApps stores its items; the two have
        // to stay equal for the inventory to lead to them.
        m_fakes.appInventory->segments[0] = {QStringLiteral("/fixture/applications")};
        // With 50 ms the locked-database test gives up quickly instead of waiting seconds for each
        // statement.
        ToGetDB::returnToGetDB()->setBusyTimeoutMs(50);
    }
    // The ToGetDB object is shared and outlives the test, so the short timeout would otherwise
    // carry over to later tests.
    void TearDown() override { ToGetDB::returnToGetDB()->setBusyTimeoutMs(3000); }

    // Replaces the installed applications rather than adding to them, so a test can call browser
    // several times and get one hit each time. The order of names is kept, which the detection
    // test relies on.
    void installApps(const QStringList& names)
    {
        QList<platform::InstalledItem>& items =
            m_fakes.appInventory->itemsByFolder[QStringLiteral("/fixture/applications")];
        items.clear();
        for (const QString& name : names) {
            platform::InstalledItem item;
            item.path = QStringLiteral("/fixture/applications/%1.desktop").arg(name);
            item.name = name;
            items << item;
        }
    }
    // The category texts are filled in while the list is built, so files and databases must be in
    // place before this call. If nothing is detected, value(0) gives a null pointer instead of
    // reading past the end, and callers that go on to look up a category would dereference it.
    BrowerObjPtr browser(const QString& name)
    {
        installApps({name});
        const QList<BrowerObjPtr> found = BrowserCatalogue::getBrowserArr();
        EXPECT_EQ(found.size(), 1);
        return found.value(0);
    }
    // An unknown key records a failure and returns a fresh empty node, so the caller can still
    // read its fields. For a known key it is the node in the tree itself, not a copy: what a clean
    // changes is seen by the next lookup.
    static BrowerObjPtr category(const BrowerObjPtr& b, const QString& key)
    {
        for (const BrowerObjPtr& c : b->chrArr)
            if (c->name == key)
                return c;
        ADD_FAILURE() << "no category " << key.toStdString();
        return std::make_shared<BrowerObj>();
    }

    fake::Installed m_fakes;
};

QString chromeProfile()
{
    return configHome() + QStringLiteral("/google-chrome/Default");
}

// Each table gets its own row count, so a category that reads the wrong one shows the wrong
// number: 5 is downloads, 7 would be the chains table.
void chromeFixture()
{
    chromeHistory(chromeProfile() + QStringLiteral("/History"), {{"urls", 120},
                                                                 {"visits", 30},
                                                                 {"downloads", 5},
                                                                 {"downloads_url_chains", 7},
                                                                 {"keyword_search_terms", 4}});
    chromeLogins(chromeProfile() + QStringLiteral("/Login Data"), 3);
    chromeCookies(chromeProfile() + QStringLiteral("/Network/Cookies"), 9);
}

} // namespace

TEST_F(CatalogueTest, DetectsBrowsersByNameInWalkOrder)
{
    // Five applications, three hits. \"Text Editor\" holds no browser name and \"firefox lower
    // case\" differs in case, so both drop out, and the rest keep the order in which they were
    // installed.
    installApps({QStringLiteral("Firefox ESR"), QStringLiteral("Text Editor"),
                 QStringLiteral("Google Chrome"), QStringLiteral("Chromium Web Browser"),
                 QStringLiteral("firefox lower case")});
    const QList<BrowerObjPtr> found = BrowserCatalogue::getBrowserArr();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0]->name, QStringLiteral("Firefox ESR"));
    EXPECT_EQ(found[0]->family, QStringLiteral("Firefox"));
    // The key is the table name that matched, the family decides which rules apply. For Chromium
    // the two differ, so code that chooses rules by key would miss it.
    EXPECT_EQ(found[1]->key, QStringLiteral("Google Chrome"));
    EXPECT_EQ(found[2]->key, QStringLiteral("Chromium"));
    EXPECT_EQ(found[2]->family, QStringLiteral("Google Chrome"))
        << "the Chromium family is cleaned by Chrome's rules";
    for (const BrowerObjPtr& b : found) {
        // Browsers and categories start out selected; cleaning a category sets its flag to 0.
        EXPECT_EQ(b->isSelect, 1);
        ASSERT_FALSE(b->chrArr.isEmpty());
        for (const BrowerObjPtr& c : b->chrArr) {
            // The link to the browser is a plain pointer that does not own it, so the browser has
            // to stay alive as long as its categories are used.
            EXPECT_EQ(c->parObj, b.get());
            EXPECT_EQ(c->isSelect, 1);
        }
    }
}

TEST_F(CatalogueTest, MacDetectionTakesEveryKeyTheNameContains)
{
    QTemporaryDir root;
    auto& p = platform::current();
    p.setPaths(std::make_unique<platform::MacPaths>(root.path()));
    p.setBrowserProfiles(std::make_unique<platform::MacBrowserProfiles>(p));
    // The names carry extra words and the .app suffix, yet each still lands in the family whose
    // name it contains.
    installApps({QStringLiteral("Safari Technology Preview.app"), QStringLiteral("Google Chrome Canary.app"),
                 QStringLiteral("Opera.app")});
    const QList<BrowerObjPtr> found = BrowserCatalogue::getBrowserArr();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0]->family, QStringLiteral("Safari"));
    EXPECT_EQ(found[1]->family, QStringLiteral("Google Chrome"));
    EXPECT_EQ(found[2]->family, QStringLiteral("Opera"));
    // The category labels and icons of the table.
    EXPECT_EQ(BrowserCatalogue::labelWithKey(QStringLiteral("Session")), QStringLiteral("自动填写值"));
    EXPECT_EQ(BrowserCatalogue::getIconWithKey(QStringLiteral("Download History")),
              QStringLiteral("icon_download"));
    // An unknown key is its own label but has no icon, so a new category stays readable before the
    // table knows it.
    EXPECT_EQ(BrowserCatalogue::labelWithKey(QStringLiteral("Whatever")), QStringLiteral("Whatever"));
    EXPECT_TRUE(BrowserCatalogue::getIconWithKey(QStringLiteral("Whatever")).isEmpty());
}

TEST_F(CatalogueTest, ChromeCountsAndDeletesEachCategory)
{
    chromeFixture();
    const QString history = chromeProfile() + QStringLiteral("/History");
    struct Case {
        const char* key;
        const char* before;
        QString database;
        QStringList emptied;
        QStringList kept;
    };
    // The first two cases share one database and list each other's tables among emptied and kept,
    // which shows that the two deletes do not overlap. An empty kept list means there is no other
    // fixture table to watch.
    const QList<Case> cases{
        {"Browsing History", "120项", history, {"urls"}, {"visits", "downloads", "keyword_search_terms"}},
        {"Downloads History",
         "5项",
         history,
         {"downloads", "downloads_url_chains"},
         {"visits", "keyword_search_terms"}},
        {"Save Password", "3项", chromeProfile() + QStringLiteral("/Login Data"), {"logins"}, {}},
        {"Cookies", "9项", chromeProfile() + QStringLiteral("/Network/Cookies"), {"cookies"}, {}},
    };
    // Built once before the loop, so each text compared with before was measured while no table
    // had been emptied.
    const BrowerObjPtr chrome = browser(QStringLiteral("Google Chrome"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const BrowerObjPtr node = category(chrome, QString::fromUtf8(c.key));
        EXPECT_EQ(node->size, QString::fromUtf8(c.before));
        // Counted right before each clean rather than taken from the fixture, because an earlier
        // case may have changed the same file: by the second case urls is already at 0.
        QMap<QString, int> keptRows;
        for (const QString& t : c.kept)
            keptRows[t] = rowCount(c.database, t);
        BrowserCatalogue::cleanCategory(*node);
        // After a clean the text has a space before the unit, while a measured count such as
        // \"120项\" has none. The two forms are compared exactly.
        EXPECT_EQ(node->size, QStringLiteral("0 项"));
        EXPECT_EQ(node->isSelect, 0);
        for (const QString& t : c.emptied)
            EXPECT_EQ(rowCount(c.database, t), 0) << t.toStdString();
        for (const QString& t : c.kept)
            EXPECT_EQ(rowCount(c.database, t), keptRows[t]) << t.toStdString();
    }
    EXPECT_EQ(rowCount(history, QStringLiteral("visits")), 30) << "Chrome's history clean leaves visits";
}

TEST_F(CatalogueTest, DeletingGivesTheSpaceBack)
{
    const QString history = chromeProfile() + QStringLiteral("/History");
    // 2000 rows fill enough pages for the shrinkage to stand out from the pages the empty tables
    // still need.
    chromeHistory(history, {{"urls", 2000}});
    const qint64 before = QFileInfo(history).size();
    ASSERT_TRUE(ToGetDB::returnToGetDB()->toDeleteHistoryWith(history));
    // A plain DELETE in SQLite leaves the freed pages inside the file. The size drops this far
    // only when the file is compacted too: from 400000 bytes it would have to end below 100000.
    EXPECT_LT(QFileInfo(history).size(), before / 4);
}

TEST_F(CatalogueTest, OperaHistoryEmptiesUrlsAndVisits)
{
    // Opera's files lie directly in its folder, without the Default level Chrome has.
    const QString history = configHome() + QStringLiteral("/opera/History");
    chromeHistory(history, {{"urls", 12},
                            {"visits", 20},
                            {"downloads", 2},
                            {"downloads_url_chains", 2},
                            {"keyword_search_terms", 6}});
    const BrowerObjPtr opera = browser(QStringLiteral("Opera"));
    EXPECT_EQ(category(opera, QStringLiteral("Browsing History"))->size, QStringLiteral("12项"));
    // For Opera this category counts keyword_search_terms in History, 6 rows here, and not a login
    // database.
    EXPECT_EQ(category(opera, QStringLiteral("Save Password"))->size, QStringLiteral("6项"));
    // Both categories work on the same file, so after the first clean the search terms must still
    // be there, and after the second the downloads.
    BrowserCatalogue::cleanCategory(*category(opera, QStringLiteral("Browsing History")));
    EXPECT_EQ(rowCount(history, QStringLiteral("urls")), 0);
    EXPECT_EQ(rowCount(history, QStringLiteral("visits")), 0);
    EXPECT_EQ(rowCount(history, QStringLiteral("keyword_search_terms")), 6);
    BrowserCatalogue::cleanCategory(*category(opera, QStringLiteral("Save Password")));
    EXPECT_EQ(rowCount(history, QStringLiteral("keyword_search_terms")), 0);
    EXPECT_EQ(rowCount(history, QStringLiteral("downloads")), 2);
}

TEST_F(CatalogueTest, LockedDatabaseIsLoggedAndLeftWhole)
{
    chromeFixture();
    const QString history = chromeProfile() + QStringLiteral("/History");
    // The tree is built before the lock is taken; the count under the lock is then asked for
    // separately.
    const BrowerObjPtr chrome = browser(QStringLiteral("Google Chrome"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(history).constData(), &other), SQLITE_OK);
    // In SQLite's rollback-journal mode an exclusive transaction shuts out readers as well as
    // writers, so the count fails too and reads 0.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        Log::Capture log;
        EXPECT_EQ(BrowserCatalogue::getGoogleFileSizeWithBrower(
                      *category(chrome, QStringLiteral("Browsing History"))),
                  QStringLiteral("0项"));
        const BrowerObjPtr node = category(chrome, QStringLiteral("Browsing History"));
        BrowserCatalogue::cleanCategory(*node);
        // The node reads 0 here although the rows are still there, so the text says nothing about
        // the delete. The log line and the row count at the end do.
        EXPECT_EQ(node->size, QStringLiteral("0 项"));
        EXPECT_TRUE(log.contains(QStringLiteral("delete time error: database is locked")))
            << log.lines().join('\n').toStdString();
    }
    // The lock has to go before rowCount opens the file, or the read would fail and give -1
    // instead of 120.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(rowCount(history, QStringLiteral("urls")), 120) << "nothing of a locked database goes";
}

TEST_F(CatalogueTest, MissingMalformedAndAbsentDatabases)
{
    const QString history = chromeProfile() + QStringLiteral("/History");
    // No chain table: the downloads still go, the missing table is logged.
    chromeHistory(history, {{"urls", 1}, {"downloads", 4}, {"downloads_url_chains", -1}});
    {
        Log::Capture log;
        // A missing chain table does not turn the result into a failure as long as the downloads
        // themselves are deleted.
        EXPECT_TRUE(ToGetDB::returnToGetDB()->toDeleteDownloadWith(history));
        EXPECT_TRUE(log.contains(QStringLiteral("delete base error: no such table: downloads_url_chains")));
        // History has no cookies table, so this is the case of a readable database without the
        // wanted table: the count is 0.
        EXPECT_EQ(ToGetDB::returnToGetDB()->getGoogleCookiesItems(history), 0);
    }
    EXPECT_EQ(rowCount(history, QStringLiteral("downloads")), 0);

    // Not a database: counts 0, the file stays as it was.
    const QByteArray junk(4096, 'x');
    // SQLite opens a file without reading its header, so junk like this is noticed at the first
    // statement rather than at the open.
    const QString bad = TestEnv::writeFile(chromeProfile() + QStringLiteral("/Login Data"), junk);
    EXPECT_EQ(ToGetDB::returnToGetDB()->getGooglePasswordItems(bad), 0);
    EXPECT_FALSE(ToGetDB::returnToGetDB()->toDeletePasswordWith(bad));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the full content also catches a file that was rewritten at the same length.
    EXPECT_EQ(f.readAll(), junk);

    // No database at all: 0, logged, and no file is made.
    const QString absent = chromeProfile() + QStringLiteral("/Network/Cookies");
    Log::Capture log;
    EXPECT_EQ(ToGetDB::returnToGetDB()->getGoogleCookiesItems(absent), 0);
    EXPECT_FALSE(ToGetDB::returnToGetDB()->toDeleteGoogleCookiesWith(absent));
    EXPECT_TRUE(log.contains(QStringLiteral("打开数据库失败！")));
    // SQLite's plain open creates a missing database, so a mere count could leave an empty file in
    // the profile.
    EXPECT_FALSE(QFileInfo::exists(absent));
}

TEST_F(CatalogueTest, SessionAndCachesRemoveOnlyTheirEntries)
{
    chromeFixture();
    // Session adds up a single file and a folder: 300 + 200 = 500 bytes. The three 50-byte files
    // beside them belong to no category, and would show in the sum if they were taken in.
    TestEnv::writeSizedFile(chromeProfile() + QStringLiteral("/Current Session"), 300);
    TestEnv::writeSizedFile(chromeProfile() + QStringLiteral("/Sessions/Session_1"), 200);
    TestEnv::writeSizedFile(chromeProfile() + QStringLiteral("/Bookmarks"), 50);
    TestEnv::writeSizedFile(chromeProfile() + QStringLiteral("/Preferences"), 50);
    TestEnv::writeSizedFile(chromeProfile() + QStringLiteral("/Extensions/abc/manifest.json"), 50);
    // 999 bytes read in bytes, 1000 already in kilobytes.
    TestEnv::writeSizedFile(cacheHome() + QStringLiteral("/google-chrome/Default/Cache/data_0"), 999);
    const BrowerObjPtr chrome = browser(QStringLiteral("Google Chrome"));
    EXPECT_EQ(category(chrome, QStringLiteral("Session"))->size, QStringLiteral("500 byte"));
    EXPECT_EQ(category(chrome, QStringLiteral("Caches"))->size, QStringLiteral("999 byte"));
    // One more byte makes 999 + 1 = 1000 and moves the text to the next unit. \"1.00 KB\" also
    // shows that the divisor is 1000, as 1000 / 1024 would read 0.98.
    TestEnv::writeSizedFile(cacheHome() + QStringLiteral("/google-chrome/Default/Cache/data_1"), 1);
    // valueOf measures again and also updates the node, which is why bytes reads 1000 afterwards
    // without a new tree.
    EXPECT_EQ(BrowserCatalogue::valueOf(*category(chrome, QStringLiteral("Caches"))),
              QStringLiteral("1.00 KB"));
    EXPECT_EQ(category(chrome, QStringLiteral("Caches"))->bytes, 1000);

    for (const char* key : {"Session", "Caches"}) {
        const BrowerObjPtr node = category(chrome, QString::fromLatin1(key));
        BrowserCatalogue::cleanCategory(*node);
        // Categories measured on disk end at \"0 byte\", those counted in rows at \"0 项\".
        EXPECT_EQ(node->size, QStringLiteral("0 byte"));
    }
    EXPECT_FALSE(QFileInfo::exists(chromeProfile() + QStringLiteral("/Current Session")));
    EXPECT_FALSE(QFileInfo::exists(chromeProfile() + QStringLiteral("/Sessions")));
    EXPECT_FALSE(QFileInfo::exists(cacheHome() + QStringLiteral("/google-chrome/Default")));
    // History is in the list because cleaning the session must leave the databases beside it
    // alone.
    for (const char* kept : {"/Bookmarks", "/Preferences", "/Extensions/abc/manifest.json", "/History"})
        EXPECT_TRUE(QFileInfo::exists(chromeProfile() + QLatin1String(kept))) << kept;
}

TEST_F(CatalogueTest, RemovalNeverTakesBookmarksExtensionsOrPreferences)
{
    const QString profile = TestEnv::home() + QStringLiteral("/guarded/Default");
    TestEnv::writeFile(profile + QStringLiteral("/Bookmarks"), "{}");
    TestEnv::writeFile(TestEnv::home() + QStringLiteral("/guarded/prefs.js"), "x");
    // The refusal comes from what the folder holds, not from its name: the cache folder called
    // Default is removed in the test above. The calls cover a folder with a protected file in it,
    // a protected file itself, and a parent of both.
    EXPECT_FALSE(BrowserCatalogue::deleteFileWithPath(profile));
    EXPECT_FALSE(BrowserCatalogue::deleteFileWithPath(TestEnv::home() + QStringLiteral("/guarded/prefs.js")));
    EXPECT_FALSE(BrowserCatalogue::deleteFileWithPath(TestEnv::home() + QStringLiteral("/guarded")));
    EXPECT_TRUE(QFileInfo::exists(profile + QStringLiteral("/Bookmarks")));
    EXPECT_TRUE(QFileInfo::exists(TestEnv::home() + QStringLiteral("/guarded/prefs.js")));
    // SetUp does not clear this folder, so the test removes it itself.
    QDir(TestEnv::home() + QStringLiteral("/guarded")).removeRecursively();

    // An immutable item has its flag cleared first (needs the right to set it: root on a file
    // system with the flag).
    const QString locked = TestEnv::writeFile(TestEnv::home() + QStringLiteral("/locked-cache"), "x");
    const int fd = ::open(QFile::encodeName(locked).constData(), O_RDONLY);
    int flags = 0;
    // The flags are read first and the immutable bit is added to them, so the others stay set. The
    // chain stops at the first call that fails, and flagged is then false.
    const bool flagged = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                         (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    if (fd >= 0)
        ::close(fd);
    // Skipping ends the test here, but the checks above have already run and a failure among them
    // still counts.
    if (!flagged)
        GTEST_SKIP() << "the immutable flag cannot be set here (needs root and a file system with it)";
    // While the flag is set even root cannot unlink the file, so success means the flag was taken
    // off first.
    EXPECT_TRUE(BrowserCatalogue::deleteFileWithPath(locked));
    EXPECT_FALSE(QFileInfo::exists(locked));
}

TEST_F(CatalogueTest, FirefoxProfileFromProfilesIni)
{
    const QString root = TestEnv::home() + QStringLiteral("/.mozilla/firefox/");
    // The folders must exist, since a choice that names no folder is turned down, as the last case
    // shows.
    for (const char* p : {"old1.default", "cur.default-release", "other.default", "abs"})
        QDir().mkpath(root + QLatin1String(p));
    struct Case {
        const char* name;
        QByteArray ini;
        QString expected;
    };
    // The first case flags old1.default with Default=1, yet the install section's
    // cur.default-release wins. Without an install section the flagged Profile1 is taken, not the
    // first one listed. The last two name a path that climbs out of the root and a folder that
    // does not exist, so neither may be returned.
    const QList<Case> cases{
        {"install section wins",
         "[Profile1]\nName=old\nPath=old1.default\nDefault=1\n\n[Install4F96D1932A9F858E]\nDefault=cur."
         "default-release\nLocked=1\n\n[Profile0]\nName=default-release\nIsRelative=1\nPath=cur.default-"
         "release\n",
         root + QStringLiteral("cur.default-release")},
        {"flagged profile",
         "[General]\nStartWithLastProfile=1\n\n[Profile0]\nName=a\nPath=old1.default\n\n[Profile1]\nName="
         "b\nPath=other.default\nDefault=1\n",
         root + QStringLiteral("other.default")},
        {"escaping path refused", "[Install1]\nDefault=../../../etc\n", QString()},
        {"names no folder", "[Install1]\nDefault=gone.default-release\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv::writeFile(root + QStringLiteral("profiles.ini"), c.ini);
        // Each round rewrites profiles.ini and asks again, so the answer has to come from the
        // present file and not from an earlier one.
        QString got = BrowserCatalogue::getDefaultWithPath(root);
        if (c.expected.isEmpty()) // falls back to the last ".default" folder
            EXPECT_TRUE(got.endsWith(QLatin1String(".default"))) << got.toStdString();
        else
            EXPECT_EQ(got, c.expected);
    }
    // The cache folder has no profiles.ini: the main folder's choice applies there.
    TestEnv::writeFile(root + QStringLiteral("profiles.ini"), "[Install1]\nDefault=cur.default-release\n");
    // Here the folder name is taken over and put below the cache root: the answer is the cache
    // path, not the profile path.
    const QString caches = cacheHome() + QStringLiteral("/mozilla/firefox/");
    QDir().mkpath(caches + QStringLiteral("cur.default-release"));
    EXPECT_EQ(BrowserCatalogue::getDefaultWithPath(caches), caches + QStringLiteral("cur.default-release"));
    // A profile without a Default flag gives an empty string from the ini reader alone; the
    // fallback to a folder name happens in the caller.
    EXPECT_EQ(platform::LinuxBrowserProfiles::defaultProfileInIni("[Profile0]\nPath=x\n"), QString());
}

TEST_F(CatalogueTest, FirefoxValuesAndCleaning)
{
    const QString root = TestEnv::home() + QStringLiteral("/.mozilla/firefox/");
    const QString profile = root + QStringLiteral("abcd.default-release");
    TestEnv::writeFile(root + QStringLiteral("profiles.ini"), "[Install1]\nDefault=abcd.default-release\n");
    firefoxPlaces(profile + QStringLiteral("/places.sqlite"), {{"moz_places", 10},
                                                               {"moz_historyvisits", 25},
                                                               {"moz_annos", 3},
                                                               {"moz_keywords", 2},
                                                               {"moz_bookmarks", 8}});
    // Plain bytes are enough for cookies.sqlite, because Firefox cookies are measured and removed
    // as a file and never opened as a database.
    TestEnv::writeSizedFile(profile + QStringLiteral("/cookies.sqlite"), 700);
    TestEnv::writeSizedFile(profile + QStringLiteral("/sessionstore.js"), 40);
    TestEnv::writeSizedFile(profile + QStringLiteral("/prefs.js"), 40);
    const QString cacheProfile = cacheHome() + QStringLiteral("/mozilla/firefox/abcd.default-release");
    // Of the 800 bytes here 600 count: cache2 contains \"cache\", startupCache has a capital C,
    // and thumbnails lacks the word.
    TestEnv::writeSizedFile(cacheProfile + QStringLiteral("/cache2/entries/a"), 600);
    TestEnv::writeSizedFile(cacheProfile + QStringLiteral("/startupCache/b"), 100);
    TestEnv::writeSizedFile(cacheProfile + QStringLiteral("/thumbnails/c"), 100);

    const BrowerObjPtr firefox = browser(QStringLiteral("Firefox"));
    const QString places = profile + QStringLiteral("/places.sqlite");
    EXPECT_EQ(category(firefox, QStringLiteral("Browsing History"))->size,
              BrowserCatalogue::sizeText(QFileInfo(places).size()))
        << "a size, not a count";
    EXPECT_EQ(category(firefox, QStringLiteral("Cookies"))->size, QStringLiteral("700 byte"));
    EXPECT_EQ(category(firefox, QStringLiteral("Caches"))->size, QStringLiteral("600 byte"))
        << "\"cache\", case-sensitive";

    struct Case {
        const char* key;
        const char* table;
        const char* after;
    };
    // These three categories empty different tables of the one places.sqlite. Their text changes
    // kind on the way: the history, for one, is a file size before the clean and a row count after
    // it.
    for (const Case& c :
         {Case{"Browsing History", "moz_historyvisits", "0 项"},
          Case{"Downloads History", "moz_annos", "0 项"}, Case{"Save Password", "moz_keywords", "0 项"}}) {
        const BrowerObjPtr node = category(firefox, QString::fromLatin1(c.key));
        BrowserCatalogue::cleanCategory(*node);
        EXPECT_EQ(node->size, QString::fromUtf8(c.after));
        EXPECT_EQ(rowCount(places, QString::fromLatin1(c.table)), 0) << c.table;
    }
    EXPECT_EQ(rowCount(places, QStringLiteral("moz_bookmarks")), 8);
    // Cleaning the history empties the visits and leaves moz_places, whose rows the bookmarks
    // refer to.
    EXPECT_EQ(rowCount(places, QStringLiteral("moz_places")), 10);
    for (const char* key : {"Caches", "Cookies", "Session"})
        BrowserCatalogue::cleanCategory(*category(firefox, QString::fromLatin1(key)));
    // Removal follows the same match as the measuring: what was not counted in the 600 bytes is
    // still there afterwards.
    EXPECT_FALSE(QFileInfo::exists(cacheProfile + QStringLiteral("/cache2")));
    EXPECT_TRUE(QFileInfo::exists(cacheProfile + QStringLiteral("/startupCache/b")));
    EXPECT_TRUE(QFileInfo::exists(cacheProfile + QStringLiteral("/thumbnails/c")));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/cookies.sqlite")));
    EXPECT_FALSE(QFileInfo::exists(profile + QStringLiteral("/sessionstore.js")));
    EXPECT_TRUE(QFileInfo::exists(profile + QStringLiteral("/prefs.js")));
}

TEST_F(CatalogueTest, KeysWithoutRules)
{
    // A resource of the test's own: "Form Values" under every browser.
    const QString resource = platform::current().resources().pathForResource(
        QStringLiteral("EraserHistoryLinux"), QStringLiteral("plist"));
    QFile original(resource);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The test overwrites a resource that other tests read as well, so its bytes are kept and
    // written back at the end. An ASSERT that failed in between would return early and leave the
    // changed file behind.
    const QByteArray saved = original.readAll();
    original.close();
    const QString formFile = TestEnv::writeSizedFile(TestEnv::home() + QStringLiteral("/form-values"), 30);
    // The three browsers name the same file under the same key, so differing results come from the
    // family's rules and not from the data.
    const QByteArray plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
        "<key>Firefox</key><dict><key>Form Values</key><string>~/form-values</string></dict>"
        "<key>Opera</key><dict><key>Form Values</key><string>~/form-values</string></dict>"
        "<key>Google Chrome</key><dict><key>Form Values</key><string>~/form-values</string></dict>"
        "</dict></plist>";
    TestEnv::writeFile(resource, plist);
    // These families have no rule for the key: the text is empty rather than zero, and cleaning
    // clears the selection without touching the file.
    for (const char* name : {"Firefox", "Opera"}) {
        const BrowerObjPtr parent = browser(QString::fromLatin1(name)); // a category points at its browser
        const BrowerObjPtr node = category(parent, QStringLiteral("Form Values"));
        EXPECT_EQ(node->size, QString()) << name;
        BrowserCatalogue::cleanCategory(*node);
        EXPECT_EQ(node->size, QString());
        EXPECT_EQ(node->isSelect, 0);
        EXPECT_TRUE(QFileInfo::exists(formFile)) << name;
    }
    // Chrome has to come last, as its clean deletes the file whose presence the loop above checks.
    const BrowerObjPtr chrome = browser(QStringLiteral("Google Chrome"));
    const BrowerObjPtr chromeForm = category(chrome, QStringLiteral("Form Values"));
    EXPECT_EQ(chromeForm->size, QStringLiteral("30 byte"));
    BrowserCatalogue::cleanCategory(*chromeForm);
    EXPECT_FALSE(QFileInfo::exists(formFile)) << "Chrome measures and removes it as a path";
    TestEnv::writeFile(resource, saved);
}

// The macOS flavour below a fixture root: Safari's fixed paths and the Part's Firefox rule.
class MacCatalogueTest : public CatalogueTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it installs the platform whose paths and profile rules are
        // replaced below.
        CatalogueTest::SetUp();
        ASSERT_TRUE(m_root.isValid());
        auto& p = platform::current();
        p.setPaths(std::make_unique<platform::MacPaths>(m_root.path()));
        p.setBrowserProfiles(std::make_unique<platform::MacBrowserProfiles>(p));
        // This must be the home MacPaths resolves to below the root, or the catalogue would look
        // past the files the tests write.
        m_home = m_root.path() + QStringLiteral("/Users/tester/Library");
    }
    QTemporaryDir m_root;
    QString m_home;
};

TEST_F(MacCatalogueTest, SafariValuesAndCleaning)
{
    safariHistory(m_home + QStringLiteral("/Safari/History.db"), 12, 40);
    TestEnv::writeFile(m_home + QStringLiteral("/Safari/RecentlyClosedTabs.plist"), "<plist/>");
    TestEnv::writeFile(
        m_home + QStringLiteral("/Safari/Downloads.plist"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>DownloadHistory</key>"
        "<array><dict/><dict/><dict/></array></dict></plist>");
    TestEnv::writeFile(m_home + QStringLiteral("/Safari/LocalStorage/a.localstorage"), "x");
    TestEnv::writeFile(m_home + QStringLiteral("/WebKit/LocalStorage/b.localstorage"), "x");
    TestEnv::writeFile(m_home + QStringLiteral("/WebKit/LocalStorage/c.localstorage"), "x");
    TestEnv::writeSizedFile(m_home + QStringLiteral("/Caches/com.apple.Safari/Cache.db"), 400);
    TestEnv::writeSizedFile(m_home + QStringLiteral("/Caches/Metadata/Safari/x"), 100);
    // A neighbour in the same Caches folder: it must be missing from the 500 bytes and survive the
    // clean.
    TestEnv::writeSizedFile(m_home + QStringLiteral("/Caches/com.other.App/keep"), 100);
    TestEnv::writeFile(m_home + QStringLiteral("/Safari/Bookmarks.plist"), "<plist/>");

    const BrowerObjPtr safari = browser(QStringLiteral("Safari.app"));
    // 41 is one more than the 40 visits, so neither the 12 items nor the sum of 52 is what the
    // text shows.
    EXPECT_EQ(category(safari, QStringLiteral("Browsing History"))->size, QStringLiteral("41项"));
    // The number of entries in the DownloadHistory array, which holds three dicts.
    EXPECT_EQ(category(safari, QStringLiteral("Downloads History"))->size, QStringLiteral("3项"));
    // Storage files from two folders are added up, one below Safari and two below WebKit.
    EXPECT_EQ(category(safari, QStringLiteral("Cookies"))->size, QStringLiteral("3项"));
    EXPECT_EQ(category(safari, QStringLiteral("Caches"))->size, QStringLiteral("500 byte"));
    EXPECT_TRUE(BrowserCatalogue::isSafariFolderWritable());

    for (const BrowerObjPtr& c : safari->chrArr)
        BrowserCatalogue::cleanCategory(*c);
    const QString db = m_home + QStringLiteral("/Safari/History.db");
    EXPECT_EQ(rowCount(db, QStringLiteral("history_items")), 0);
    EXPECT_EQ(rowCount(db, QStringLiteral("history_visits")), 0);
    EXPECT_EQ(category(safari, QStringLiteral("Browsing History"))->size, QStringLiteral("0 项"));
    EXPECT_EQ(category(safari, QStringLiteral("Caches"))->size, QStringLiteral("0 byte"));
    // Whole folders go, not just the files in them. For Metadata that includes the parent of the
    // Safari folder that held the file.
    for (const char* gone :
         {"/Safari/RecentlyClosedTabs.plist", "/Safari/Downloads.plist", "/Safari/LocalStorage",
          "/WebKit/LocalStorage", "/Caches/com.apple.Safari", "/Caches/Metadata"})
        EXPECT_FALSE(QFileInfo::exists(m_home + QLatin1String(gone))) << gone;
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/Caches/com.other.App/keep")));
    EXPECT_TRUE(QFileInfo::exists(m_home + QStringLiteral("/Safari/Bookmarks.plist")));
}

TEST_F(MacCatalogueTest, FirefoxTakesTheLastDefaultFolderListed)
{
    const QString profiles = m_home + QStringLiteral("/Application Support/Firefox/Profiles/");
    for (const char* p : {"a1.default", "b2.default", "c3.default-release"})
        QDir().mkpath(profiles + QLatin1String(p));
    // The ini names c3.default-release, which the Linux rules would follow. The macOS rules go by
    // folder names, so this choice must have no effect.
    TestEnv::writeFile(profiles + QStringLiteral("../profiles.ini"),
                       "[Install1]\nDefault=Profiles/c3.default-release\n");
    // The order of the listing is not assumed: the expected folder is worked out from the same
    // listing the catalogue offers. c3.default-release does not end in \".default\" and so never
    // qualifies.
    QString expected;
    for (const QString& name : BrowserCatalogue::getAllFileWithPath(profiles))
        if (name.endsWith(QLatin1String(".default")))
            expected = profiles + name;
    EXPECT_EQ(BrowserCatalogue::getDefaultWithPath(profiles), expected);

    // Without any ".default" folder every known category measures 0 and cleaning touches nothing.
    QDir(profiles + QStringLiteral("a1.default")).removeRecursively();
    QDir(profiles + QStringLiteral("b2.default")).removeRecursively();
    // Ten bytes in the one profile left: if it were picked after all, Cookies would show a size
    // other than 0 and the clean would delete the file.
    TestEnv::writeSizedFile(profiles + QStringLiteral("c3.default-release/cookies.sqlite"), 10);
    const BrowerObjPtr firefox = browser(QStringLiteral("Firefox.app"));
    for (const BrowerObjPtr& c : firefox->chrArr) {
        EXPECT_EQ(c->size, QStringLiteral("0 byte")) << c->name.toStdString();
        BrowserCatalogue::cleanCategory(*c);
    }
    EXPECT_TRUE(QFileInfo::exists(profiles + QStringLiteral("c3.default-release/cookies.sqlite")));
}

// The macOS flavour of the uninstaller's inventory and related-file discovery, on a fixture root.

#include "base/Log.h"
#include "tests/support/TestEnv.h"
#include "tests/uninstall/MacFixture.h"
#include "tools/uninstall/RelatedAppFilesScanner.h"
#include "tools/uninstall/RemovalGuard.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Each test gets its own fixture root, so nothing carries over between tests. The helpers cut that
// root off the paths, which lets expectations be written as plain macOS paths.
class MacInventoryTest : public ::testing::Test {
protected:
    // Keeps the order in which the walk reports its items, so callers can check order as well as
    // content. System applications are marked with a suffix rather than dropped.
    QStringList walk(int segment) const
    {
        QStringList out;
        RelatedAppFilesScanner::walkSegment(segment, [&](const AMAppItemPtr& item) {
            // The root has no trailing slash, so the cut leaves the leading one: root +
            // "/Applications/Host.app" becomes "/Applications/Host.app".
            out << item->path().mid(fx.root().size()) + (item->isSystemApp ? " (system)" : "");
        });
        return out;
    }
    // The first entry is the bundle or plugin asked about; the files related to it follow in
    // search order.
    QStringList related(const QString& bundlePath) const
    {
        QStringList out;
        for (const AMAppItemPtr& item : RelatedAppFilesScanner::relatedFilesToApplicationAtPath(bundlePath))
            out << item->path().mid(fx.root().size());
        return out;
    }

    MacFixture fx;
};

TEST_F(MacInventoryTest, ApplicationWalkFindsBundlesInSubfoldersButNeverInsideABundle)
{
    fx.bundle("/Applications/Utilities/Terminal Tool.app", infoOf("Terminal Tool", "org.example.term"));
    fx.bundle("/Applications/Host.app", infoOf("Host", "org.example.host"));
    // Lies inside a bundle, so it must be absent from the result.
    fx.bundle("/Applications/Host.app/Contents/Helpers/Nested.app", infoOf("Nested", "org.example.nested"));
    // The extension is matched by exact case: "Tools.APP" is an ordinary folder to the walk, which
    // therefore goes into it and finds Inner.app.
    fx.bundle("/Applications/Tools.APP/Inner.app", infoOf("Inner", "org.example.inner"));
    fx.file("/Applications/readme.app"); // a plain file is never an application
    fx.bundle("/Users/tester/Applications/Mine.app", infoOf("Mine", "org.example.mine"));
    fx.bundle("/Applications/Safari.app", infoOf("Safari", "com.apple.Safari"));
    // A link back up the tree never makes the walk endless.
    TestEnv::symlink(fx.root() + "/Applications", fx.root() + "/Applications/Utilities/loop");

    QStringList found = walk(0);
    // Listing order inside a folder is not fixed, so the paths are sorted. Sorting keeps
    // duplicates, so an application reported twice would still fail the comparison.
    found.sort();
    EXPECT_EQ(found,
              (QStringList{"/Applications/Host.app", "/Applications/Safari.app (system)",
                           "/Applications/Tools.APP/Inner.app", "/Applications/Utilities/Terminal Tool.app",
                           "/Users/tester/Applications/Mine.app"}));
    // The user's folder is walked first.
    EXPECT_EQ(walk(0).first(), "/Users/tester/Applications/Mine.app");
}

TEST_F(MacInventoryTest, WidgetAndPluginWalksTakeFilesAndFoldersByExactExtension)
{
    fx.file("/Users/tester/Library/Safari/X.safariextz");
    fx.folder("/Users/tester/Library/Internet Plug-Ins/Y.app");
    // The match sits one level down, so the plugin walk has to enter plain subfolders.
    fx.folder("/Library/QuickLook/Sub/Z.qlgenerator");
    // Differs from the known extension only in case and is missing from the expected plugins
    // below.
    fx.folder("/Library/Spotlight/Upper.MDIMPORTER");
    fx.file("/Users/tester/Library/Input Methods/Pinyin.app");
    fx.bundle("/Library/Widgets/Weather.wdgt", infoOf("Weather", "com.apple.widget.weather"));
    fx.file("/Users/tester/Library/Widgets/Note.wdgt");
    fx.file("/Users/tester/Library/Widgets/notes.txt");

    // No sorting here: each folder holds at most one match, so the order is that of the searched
    // folders, with the user's widgets before the shared ones.
    EXPECT_EQ(walk(1), (QStringList{"/Users/tester/Library/Widgets/Note.wdgt",
                                    "/Library/Widgets/Weather.wdgt (system)"}));
    // The order follows the folder list and not the domain: the user's Input Methods come after
    // /Library/QuickLook.
    EXPECT_EQ(walk(2), (QStringList{"/Users/tester/Library/Internet Plug-Ins/Y.app",
                                    "/Users/tester/Library/Safari/X.safariextz",
                                    "/Library/QuickLook/Sub/Z.qlgenerator",
                                    "/Users/tester/Library/Input Methods/Pinyin.app"}));
}

TEST_F(MacInventoryTest, RecordsReadXmlAndBinaryInfoPlistsAndMalformedOnesAsAbsent)
{
    const QString xml = fx.bundle("/Applications/Xml.app", infoOf("Xml", "org.example.xml", "2.1"));
    const QString binary = fx.bundle("/Applications/Bin.app", infoOf("Bin", "com.apple.bin", "3.0"), true);
    // The empty map writes no plist; the call only creates the folders that the cut-off XML below
    // is written into.
    const QString broken = fx.bundle("/Applications/Broken.app", {});
    TestEnv::writeFile(broken + "/Contents/Info.plist",
                       "<plist><dict><key>CFBundleIdentifier</key><string>x");

    const AMAppItemPtr a = RelatedAppFilesScanner::constructItem(xml, true);
    EXPECT_EQ(a->name, "Xml");
    EXPECT_EQ(a->bundleID, "org.example.xml");
    EXPECT_EQ(a->bundleVersion, "2.1");
    EXPECT_EQ(a->isSystemAppStr, "NO");
    // "0KB" is the placeholder of a record that has not been measured, and bIsGetSize stays false
    // to say so.
    EXPECT_EQ(a->size, "0KB");
    EXPECT_FALSE(a->bIsGetSize);

    const AMAppItemPtr b = RelatedAppFilesScanner::getAppItemWithFilePath(binary, false);
    EXPECT_EQ(b->bundleID, "com.apple.bin");
    EXPECT_TRUE(b->isSystemApp);
    EXPECT_EQ(b->isSystemAppStr, "YES");

    const AMAppItemPtr c = RelatedAppFilesScanner::getAppItemWithFilePath(broken, false);
    // With no readable plist the name falls back to the bundle's folder name without its
    // extension. The identifier stays empty, so the record can't count as a system application.
    EXPECT_EQ(c->name, "Broken");
    EXPECT_TRUE(c->bundleID.isEmpty());
    EXPECT_FALSE(c->isSystemApp);
}

TEST_F(MacInventoryTest, SizesAreMeasuredOnRequest)
{
    const QString app = fx.bundle("/Applications/Big.app", infoOf("Big", "org.example.big"), false, 1500000);
    const AMAppItemPtr now = RelatedAppFilesScanner::aConstructItem(app, true);
    EXPECT_TRUE(now->size.endsWith(" MB")) << now->size.toStdString();
    // A path that doesn't exist measures as "0.00 KB", which differs from the unmeasured "0KB".
    EXPECT_EQ(RelatedAppFilesScanner::getFileSizeItem(fx.root() + "/nothing"), "0.00 KB");
}

// The entries cover both search keys, the name and the identifier, in the user and local domains.
// Some are near misses that must not show up; the final check for leftovers catches them.
TEST_F(MacInventoryTest, RelatedFilesFollowTheStepsDomainsAndKeysInOrder)
{
    const QString app =
        fx.bundle("/Applications/Google Chrome.app", infoOf("Google Chrome", "com.google.Chrome"));
    fx.file("/Users/tester/Library/Preferences/com.google.Chrome.plist");
    fx.folder("/Users/tester/Library/Application Support/Google Chrome");
    fx.folder("/Users/tester/Library/Application Support/GoogleChrome Helper"); // the key without its space
    fx.folder("/Library/Caches/com.google.Chrome.updater");
    fx.folder("/Users/tester/Library/Caches/Google"); // shorter than the key
    fx.folder("/Users/tester/Library/Caches/google chrome");
    fx.folder("/Users/tester/Library/Saved Application State/com.google.Chrome.savedState");
    fx.folder("/Library/Saved Application State/com.google.Chrome.savedState"); // local domain not searched
    fx.file("/Users/tester/Library/Logs/Google Chrome.log");
    fx.file("/Users/tester/Downloads/google chrome installer.dmg");
    fx.file("/Users/tester/Library/Application Support/Growl/Tickets/Google Chrome.growlTicket");
    fx.file("/Users/tester/Library/Application Support/Growl/Tickets/Google Chrome.growlTicket.bak");
    // Named after the identifier and absent from the expected steps: tickets are matched by
    // application name.
    fx.file("/Users/tester/Library/Application Support/Growl/Tickets/com.google.Chrome.growlTicket");

    QStringList got = related(app);
    ASSERT_FALSE(got.isEmpty());
    // Checks that the bundle leads the list and takes it off, leaving the ten related records for
    // the steps.
    EXPECT_EQ(got.takeFirst(), "/Applications/Google Chrome.app");
    // Within one folder, entries come in listing order: compare each step as a set.
    const QList<QStringList> steps = {
        {"/Users/tester/Library/Preferences/com.google.Chrome.plist"},
        {"/Users/tester/Library/Caches/google chrome", "/Library/Caches/com.google.Chrome.updater"},
        {"/Users/tester/Library/Logs/Google Chrome.log"},
        {"/Users/tester/Library/Saved Application State/com.google.Chrome.savedState"},
        {"/Users/tester/Library/Application Support/Google Chrome",
         "/Users/tester/Library/Application Support/GoogleChrome Helper"},
        {"/Users/tester/Downloads/google chrome installer.dmg"},
        {"/Users/tester/Library/Application Support/Growl/Tickets/Google Chrome.growlTicket",
         "/Users/tester/Library/Application Support/Growl/Tickets/Google Chrome.growlTicket.bak"},
    };
    // Each step cuts its own number of records from the front. Order between steps is therefore
    // strict while order within one is free, and a missing or extra record also upsets the slices
    // after it.
    for (const QStringList& step : steps) {
        ASSERT_GE(got.size(), step.size());
        QStringList head = got.mid(0, step.size());
        got = got.mid(step.size());
        QStringList expected = step;
        head.sort();
        expected.sort();
        EXPECT_EQ(head, expected);
    }
    // Anything left over is a record that no step expects, such as one of the near misses.
    EXPECT_TRUE(got.isEmpty()) << got.join(", ").toStdString();
}

// An entry matches when it starts with a key, ignoring case and spaces. The key "Go" takes
// "Google" and "gopher" but not "ago", and "Foo Bar" takes "FooBar Agent" but not the shorter
// "Foo".
TEST_F(MacInventoryTest, RelatedFileKeysTable)
{
    struct Case {
        const char* what;
        QVariantMap info;
        QStringList entries;  // below ~/Library/Preferences
        QStringList expected; // matches in that folder, in order; duplicates kept
    };
    // Has no CFBundleName, so the executable's name has to serve as the first key.
    QVariantMap executableOnly;
    executableOnly["CFBundleExecutable"] = "Runner";
    executableOnly["CFBundleIdentifier"] = "org.example.runner";
    // The space passes infoOf's empty check and reaches the plist, unlike the empty identifier in
    // the case before it, which leaves the key out.
    QVariantMap blankId = infoOf("Foo", " ");
    const QList<Case> cases = {
        {"space-insensitive and case-insensitive",
         infoOf("Foo Bar", "org.foo"),
         {"FooBar Agent", "foo bar.plist", "Foo"},
         {"FooBar Agent", "foo bar.plist"}},
        {"equal keys give every match twice",
         infoOf("same", "same"),
         {"same.plist"},
         {"same.plist", "same.plist"}},
        {"executable name when there is no name",
         executableOnly,
         {"Runner.plist", "org.example.runner.plist"},
         {"Runner.plist", "org.example.runner.plist"}},
        {"a short key matches widely",
         infoOf("Go", "org.go"),
         {"Google", "gopher", "ago"},
         {"Google", "gopher"}},
        {"no identifier: only the bundle", infoOf("Foo", ""), {"Foo.plist"}, {}},
        {"a blank identifier: only the bundle", blankId, {"Foo.plist"}, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString app = fx.bundle(QString("/Applications/Case%1.app").arg(++n), c.info);
        const QString prefs = QString("/Users/tester/Library/Preferences%1").arg(n);
        // All cases share one fixture, so the Library is emptied to keep the entries of earlier
        // cases from matching.
        QDir(fx.root() + "/Users/tester/Library").removeRecursively();
        for (const QString& e : c.entries)
            fx.file("/Users/tester/Library/Preferences/" + e);
        // Drops the bundle's own record. For the two cases without a usable identifier nothing may
        // remain.
        QStringList got = related(app).mid(1);
        for (QString& g : got)
            g = g.section('/', -1);
        QStringList expected = c.expected;
        // Different names come in listing order, so both sides are sorted. The duplicate case has
        // equal ends and needs no sorting. The empty check must come first because first()
        // requires a non-empty list.
        if (!c.expected.isEmpty() && c.expected.first() != c.expected.last()) {
            got.sort();
            expected.sort();
        }
        EXPECT_EQ(got, expected) << c.what;
        (void)prefs;
    }
}

// The preference file starts with the plugin's name, yet it must stay out of the result.
TEST_F(MacInventoryTest, ASingleFilePluginYieldsOnlyItself)
{
    const QString plugin = fx.file("/Users/tester/Library/Safari/Thing.safariextz", 10);
    fx.file("/Users/tester/Library/Preferences/Thing.plist");
    EXPECT_EQ(related(plugin), QStringList{"/Users/tester/Library/Safari/Thing.safariextz"});
}

TEST_F(MacInventoryTest, ProtectedFoldersAreNeverRemoved)
{
    // Has to exist before the first refuses() call, or the refusal message checked below would not
    // be captured.
    Log::Capture log;
    // The list mixes protected folders with other spellings of them: a trailing slash and a ".."
    // detour must not get past the guard. Empty and relative paths are refused as well.
    for (const QString& path :
         {QString("/"), QString(), QString("relative/x"), fx.home(), fx.home() + "/Library/Caches",
          fx.home() + "/Library/Caches/", fx.root() + "/Library", QDir::homePath(),
          fx.home() + "/Library/Caches/../Caches"})
        EXPECT_TRUE(RemovalGuard::refuses(path)) << path.toStdString();
    EXPECT_TRUE(log.contains("--refuse to remove protected folder ---::/"));
    // Protection covers the folder itself and not what lies in it: Caches is refused, a folder
    // inside it is not.
    EXPECT_FALSE(RemovalGuard::refuses(fx.folder("/Users/tester/Library/Caches/com.example.app")));
    // Nothing was created at this path, so an absent item is not refused for being absent.
    EXPECT_FALSE(RemovalGuard::refuses(fx.root() + "/Applications/Some.app"));
}

} // namespace

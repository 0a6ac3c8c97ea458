// The Linux flavour of the uninstaller's inventory: desktop entries of fixture XDG folders, dpkg,
// Flatpak and Snap answered by fake commands that record their argument vectors.

#include "base/Log.h"
#include "platform/CommandPath.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/DpkgDatabase.h"
#include "platform/linux/LinuxAppInventory.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestEnv.h"
#include "tools/uninstall/RelatedAppFilesScanner.h"
#include "tools/uninstall/UninstallRemover.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using platform::Installer;

namespace {

// Packages for the status file, one per case the inventory has to tell apart. gedit and kate are
// ordinary optional packages. htop has Priority important. session-helper is optional too, but
// gnome-shell depends on it as one of two alternatives, in a Depends field that continues on a
// second line. removed-one has left only its configuration behind.
const char* kStatus = R"(Package: gedit
Status: install ok installed
Priority: optional
Installed-Size: 2000
Version: 44.2-1
Depends: libc6 (>= 2.34), gedit-common (= 44.2-1)

Package: nautilus
Status: install ok installed
Priority: optional
Version: 43.2-1

Package: gnome-shell
Status: install ok installed
Priority: optional
Version: 43.9-0
Depends: session-helper | other-helper,
 libmutter-11-0

Package: session-helper
Status: install ok installed
Priority: optional
Version: 1.0

Package: htop
Status: install ok installed
Priority: important
Version: 3.2.2-2

Package: kate
Status: install ok installed
Priority: optional
Version: 22.12.3-1
Installed-Size: 10

Package: removed-one
Status: deinstall ok config-files
Version: 1.0
)";

// System folders lie under sys in a temporary folder, while the user's folders lie in the
// process's home. The fake commands write their calls to one log, which stays until a test removes
// it.
class LinuxInventoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installs the platform that the lines below then adjust, so it has to come first.
        fake::installPlatform();
        sys = m_dir.path() + "/sys";
        bin = m_dir.path() + "/bin";
        log = m_dir.path() + "/argv.log";
        home = QDir::homePath();
        // The home folder is not part of m_dir and outlives a test, so entries left by an earlier
        // one would turn up in the next inventory.
        for (const char* sub :
             {".local", ".config", ".cache", ".var", "snap", "Applications", ".mozilla", "bin"})
            QDir(home + "/" + sub).removeRecursively();
        roots = platform::LinuxAppInventory::Roots::below(sys);
        platform::Platform& p = platform::current();
        p.setCommands(std::make_unique<platform::CommandPath>(QStringList{bin, "/usr/bin", "/bin"}));
        p.setAppInventory(std::make_unique<platform::LinuxAppInventory>(p, roots));
        // Needs bin and log, which are set above, since both are written into the scripts.
        writeFakes();
        TestEnv::writeFile(roots.dpkgAdminDir + "/status", kStatus);
    }

    void writeFakes()
    {
        // Each call becomes one line of the command's base name and its arguments, each after a
        // bar. "snap remove -- firefox" is logged as "snap|remove|--|firefox", so an argument that
        // holds a space still shows as one argument.
        const QByteArray record = "printf '%s' \"$(basename \"$0\")\" >> '" + log.toUtf8() +
                                  "'; for a in \"$@\"; do printf '|%s' \"$a\" >> '" + log.toUtf8() +
                                  "'; done; echo >> '" + log.toUtf8() + "'\n";
        // Looks up the arguments after "--" in the tab-separated owners file and prints "package:
        // path" for those it finds. A path without an owner makes the exit code 1, but the owners
        // of the other paths are still printed, so a caller must use the output in spite of the
        // code.
        TestEnv::writeScript(bin, "dpkg-query",
                             record +
                                 "seen=0; rc=0\nfor a in \"$@\"; do\n"
                                 "  if [ $seen = 1 ]; then\n"
                                 "    pkg=$(awk -F'\\t' -v p=\"$a\" '$1==p{print $2}' '" +
                                 m_dir.path().toUtf8() +
                                 "/owners')\n"
                                 "    if [ -n \"$pkg\" ]; then echo \"$pkg: $a\"; else rc=1; fi\n"
                                 "  fi\n  [ \"$a\" = -- ] && seen=1\ndone\nexit $rc\n");
        // With -s, the fourth argument is the package, as in "-s remove -- kate". The output comes
        // from sim/kate if a test wrote that file; otherwise it says that just this package would
        // go.
        TestEnv::writeScript(bin, "apt-get",
                             record + "if [ \"$1\" = -s ]; then cat '" + m_dir.path().toUtf8() +
                                 "/sim/'\"$4\" 2>/dev/null || echo \"Remv $4 [1.0]\"; fi\nexit 0\n");
        // Records itself and then runs the command it was given, so a removal without root leaves
        // two lines, one for pkexec and one for apt-get.
        TestEnv::writeScript(bin, "pkexec", record + "exec \"$@\"\n");
        // Answers "list" with one application, the id and the version separated by a tab. Other
        // subcommands succeed silently.
        TestEnv::writeScript(bin, "flatpak",
                             record + "[ \"$1\" = list ] && printf 'org.gimp.GIMP\\t2.10.34\\n'\nexit 0\n");
        TestEnv::writeScript(bin, "snap", record + "exit 0\n");
    }

    // Adds a row to the table that the fake dpkg-query searches. The path must be the full one,
    // with sys in front.
    void owns(const QString& path, const QString& package)
    {
        QFile f(m_dir.path() + "/owners");
        f.open(QIODevice::Append);
        f.write((path + "\t" + package + "\n").toUtf8());
    }
    // Returns what writeFile gives back, the path, so that a call can be nested in owns().
    QString entry(const QString& path, const QByteArray& body)
    {
        return TestEnv::writeFile(path, "[Desktop Entry]\nType=Application\n" + body);
    }
    // Reads the log without clearing it. Tests that compare the whole list remove the log first,
    // and a missing log gives an empty list.
    QStringList calls() const
    {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // Collects one segment in the order it is reported: 0 for applications, 1 for widgets, 2 for
    // plug-ins.
    QList<AMAppItemPtr> walk(int segment) const
    {
        QList<AMAppItemPtr> out;
        RelatedAppFilesScanner::walkSegment(segment, [&](const AMAppItemPtr& item) { out << item; });
        return out;
    }
    // Matches the displayed name, which is the translated one where the entry has a translation.
    // Returns null when nothing matches.
    static AMAppItemPtr named(const QList<AMAppItemPtr>& items, const QString& name)
    {
        for (const AMAppItemPtr& i : items) {
            if (i->name == name)
                return i;
        }
        return nullptr;
    }

    // A desktop with packaged, hidden, Flatpak, Snap and placed applications.
    void populate()
    {
        const QString apps = sys + "/usr/share/applications";
        owns(entry(apps + "/org.gnome.gedit.desktop",
                   "Name=Gedit\nName[zh_CN]=文本编辑器\nIcon=gedit\nExec=gedit %U\n"),
             "gedit");
        owns(entry(apps + "/org.gnome.Nautilus.desktop", "Name=Files\nExec=nautilus\n"), "nautilus");
        owns(entry(apps + "/helper.desktop", "Name=Helper\nExec=helper\n"), "session-helper");
        owns(entry(apps + "/htop.desktop", "Name=Htop\nExec=htop\n"), "htop");
        // Covers two things at once: an entry in a subfolder, and an owner with an architecture
        // suffix that must be cut to "kate".
        owns(entry(apps + "/kde/kate.desktop", "Name=Kate\nExec=kate\n"), "kate:amd64");
        // NoDisplay keeps this entry out of the list, although its package is installed.
        owns(entry(apps + "/hidden.desktop", "Name=Hidden\nNoDisplay=true\n"), "gedit");
        owns(entry(apps + "/shadowed.desktop", "Name=Shadowed\n"), "gedit");
        // The length is passed because the first byte is NUL, at which a plain C string would end.
        // The unreadable file must be skipped without disturbing its neighbours.
        TestEnv::writeFile(apps + "/broken.desktop", QByteArray("\x00\xff[Desktop Entry\nName", 20));
        // Has the same file name as the system entry above. The user's copy takes precedence, and
        // its Hidden=true removes the application from the list.
        entry(home + "/.local/share/applications/shadowed.desktop", "Name=Shadowed\nHidden=true\n");
        entry(home + "/.local/share/applications/obsidian.desktop",
              "Name=Obsidian\nExec=\"" + home.toUtf8() + "/Applications/Obsidian-1.4.16.AppImage\" %U\n");
        TestEnv::writeSizedFile(home + "/Applications/Obsidian-1.4.16.AppImage", 3000);
        // A script of the user's is not an application folder: ~/bin is never offered for removal.
        entry(home + "/.local/share/applications/mytool.desktop",
              "Name=My Tool\nExec=" + home.toUtf8() + "/bin/tool\n");
        TestEnv::writeSizedFile(home + "/bin/tool", 10);
        // Has no desktop entry, so it is listed under its file name.
        TestEnv::writeSizedFile(home + "/Applications/Tool-2.0.AppImage", 1000);
        // No package owns this folder, so it is offered as an application. /opt/google below does
        // have an owner and must not be listed on its own.
        TestEnv::writeSizedFile(sys + "/opt/vendorapp/bin/vendor", 500);
        QDir().mkpath(sys + "/opt/google");
        owns(sys + "/opt/google", "google-chrome-stable");
        entry(sys + "/var/lib/flatpak/exports/share/applications/org.gimp.GIMP.desktop",
              "Name=GNU Image Manipulation Program\nX-Flatpak=org.gimp.GIMP\n");
        TestEnv::writeSizedFile(sys + "/var/lib/flatpak/app/org.gimp.GIMP/x86_64/stable/files/bin/gimp",
                                7000);
        // Under the user's own Flatpak folder, which makes it a user installation, later removed
        // with --user instead of --system.
        entry(home + "/.local/share/flatpak/exports/share/applications/com.example.Notes.desktop",
              "Name=Notes\nX-Flatpak=com.example.Notes\n");
        entry(sys + "/var/lib/snapd/desktop/applications/firefox_firefox.desktop",
              "Name=Firefox\nX-SnapInstanceName=firefox\n");
        // The version is read from here, and the size from the .snap file written next.
        TestEnv::writeFile(sys + "/snap/firefox/current/meta/snap.yaml", "name: firefox\nversion: '120.0'\n");
        TestEnv::writeSizedFile(sys + "/var/lib/snapd/snaps/firefox_3000.snap", 5000);
    }

    QTemporaryDir m_dir;
    QString sys, bin, log, home;
    platform::LinuxAppInventory::Roots roots;
};

TEST_F(LinuxInventoryTest, DesktopEntriesParseLeniently)
{
    // The Name in [Other] must be ignored. There is no zh_CN name, so the lookup falls back to the
    // next language, zh. The program is found after skipping env and its assignments, and its
    // quotes keep the space in "/opt/my app/run".
    const auto e =
        *platform::DesktopEntry::parse("# c\n[Other]\nName=No\n[Desktop Entry]\nName=Yes\nName[zh]=是\n"
                                       "Type=Application\nExec=env A=1 B=2 \"/opt/my app/run\" --x %U\n");
    EXPECT_EQ(e.string("Name"), "Yes");
    EXPECT_EQ(e.localized("Name", {"zh_CN", "zh"}), "是");
    EXPECT_EQ(e.program(), "/opt/my app/run");
    EXPECT_TRUE(e.isVisibleApplication());
    EXPECT_FALSE(platform::DesktopEntry::parse(QByteArray("\xff\x00garbage", 9)).has_value());
    // A subfolder becomes part of the id, with the slash turned into a dash.
    EXPECT_EQ(platform::DesktopEntry::desktopFileId("kde/kate.desktop"), "kde-kate.desktop");
    // One path may have several owners. Architecture suffixes are cut off, and the line about a
    // diversion adds no owner.
    EXPECT_EQ(platform::DpkgDatabase::parseOwners(
                  "gedit, gedit-common:amd64: /usr/share/x\ndiversion by a from: /b\n")
                  .value("/usr/share/x"),
              (QStringList{"gedit", "gedit-common"}));
}

TEST_F(LinuxInventoryTest, ApplicationsAreTheVisibleEntriesTiedToWhatInstalledThem)
{
    populate();
    const QList<AMAppItemPtr> items = walk(0);
    QStringList rows;
    // Puts name, installer and system mark in one string, so a single comparison checks the
    // content and the order of the whole list.
    for (const AMAppItemPtr& i : items)
        rows << i->name + " [" + platform::installerKind(i->origin.installer) +
                    (i->isSystemApp ? ", system" : "") + "]";
    // Entries of the user's folders come first, then the system's, then Flatpak and Snap exports,
    // and last the applications found without an entry. Hidden, Shadowed, the broken file and
    // /opt/google are absent. Helper and Htop carry the system mark, whereas Kate, just as
    // optional as Helper, does not.
    EXPECT_EQ(rows,
              (QStringList{"My Tool [bundle]", "Obsidian [bundle]", "Notes [flatpak-user]",
                           "Helper [deb, system]", "Htop [deb, system]", "Kate [deb]", "Files [deb, system]",
                           "文本编辑器 [deb]", "GNU Image Manipulation Program [flatpak]", "Firefox [snap]",
                           "Tool-2.0.AppImage [bundle]", "vendorapp [bundle]"}));

    const AMAppItemPtr gedit = named(items, "文本编辑器");
    ASSERT_TRUE(gedit);
    EXPECT_EQ(gedit->bundleID, "org.gnome.gedit");
    EXPECT_EQ(gedit->bundleVersion, "44.2-1");
    EXPECT_EQ(gedit->origin.package, "gedit");
    // Installed-Size counts units of 1024 bytes, so 2000 becomes 2,048,000.
    EXPECT_EQ(platform::current().appInventory().sizeOf(gedit->origin), 2000u * 1024);
    EXPECT_EQ(named(items, "Kate")->origin.package, "kate");

    // The program lies in ~/bin, so the item is the desktop entry itself and a removal would leave
    // the script alone. Obsidian below lies in ~/Applications, and there the item is the AppImage.
    EXPECT_EQ(named(items, "My Tool")->path(), home + "/.local/share/applications/mytool.desktop");
    const AMAppItemPtr obsidian = named(items, "Obsidian");
    EXPECT_EQ(obsidian->path(), home + "/Applications/Obsidian-1.4.16.AppImage");
    EXPECT_EQ(platform::current().appInventory().sizeOf(obsidian->origin), 3000u);

    const AMAppItemPtr gimp = named(items, "GNU Image Manipulation Program");
    EXPECT_EQ(gimp->bundleID, "org.gimp.GIMP");
    // The desktop entry holds no version; this one comes from the output of "flatpak list".
    EXPECT_EQ(gimp->bundleVersion, "2.10.34");
    EXPECT_EQ(platform::current().appInventory().sizeOf(gimp->origin), 7000u);

    const AMAppItemPtr firefox = named(items, "Firefox");
    EXPECT_EQ(firefox->bundleVersion, "120.0");
    EXPECT_EQ(platform::current().appInventory().sizeOf(firefox->origin), 5000u);

    // One dpkg-query per folder of system entries, paths after "--".
    const QStringList dpkg = calls().filter(QRegularExpression("^dpkg-query"));
    // Ownership is asked for many paths at a time. One process per path would give more than two
    // lines here.
    ASSERT_EQ(dpkg.size(), 2) << calls().join("\n").toStdString();
    EXPECT_TRUE(dpkg[0].startsWith("dpkg-query|--admindir=" + roots.dpkgAdminDir + "|-S|--|/"));
}

// Names come from the metadata, wherever it keeps them: at the top level for the shell extension,
// inside KPlugin for the plasmoid. A version given as the number 12 and one given as the text
// "2.1" both end up as text. The plug-in has no metadata and goes by its file name.
TEST_F(LinuxInventoryTest, WidgetsAndPluginsAreTheUsersAddOns)
{
    TestEnv::writeFile(home + "/.local/share/gnome-shell/extensions/dash@example.org/metadata.json",
                       R"({"name": "Dash Plus", "uuid": "dash@example.org", "version": 12})");
    TestEnv::writeFile(home + "/.local/share/plasma/plasmoids/org.kde.clock2/metadata.json",
                       R"({"KPlugin": {"Name": "Clock", "Id": "org.kde.clock2", "Version": "2.1"}})");
    TestEnv::writeSizedFile(home + "/.mozilla/plugins/libflash.so", 10);
    QStringList widgets, plugins;
    for (const AMAppItemPtr& i : walk(1))
        widgets << i->name + "|" + i->bundleID + "|" + i->bundleVersion;
    for (const AMAppItemPtr& i : walk(2))
        plugins << i->name;
    EXPECT_EQ(widgets, (QStringList{"Dash Plus|dash@example.org|12", "Clock|org.kde.clock2|2.1"}));
    EXPECT_EQ(plugins, QStringList{"libflash.so"});
}

TEST_F(LinuxInventoryTest, RelatedFilesComeFromTheXdgFoldersAndTheApplicationsOwnFolders)
{
    populate();
    const QList<AMAppItemPtr> items = walk(0);
    // Files that belong to gedit under its package name or its desktop id, and one folder,
    // "unrelated", that must not be picked up.
    TestEnv::writeFile(home + "/.config/gedit/prefs", "x");
    TestEnv::writeFile(home + "/.cache/org.gnome.gedit/c", "x");
    TestEnv::writeFile(home + "/.local/state/gedit.log", "x");
    TestEnv::writeFile(home + "/.local/share/gedit/plugins/p", "x");
    TestEnv::writeFile(home + "/.config/autostart/org.gnome.gedit.desktop", "x");
    TestEnv::writeFile(home + "/.config/unrelated/x", "x");
    TestEnv::writeFile(home + "/.var/app/org.gimp.GIMP/config/x", "x");
    TestEnv::writeFile(home + "/snap/firefox/common/x", "x");
    TestEnv::writeFile(home + "/.config/Obsidian/x", "x");

    // Shortens the home folder to "~" so that the expected paths stay readable. The name must be
    // in the list, since the lookup result is passed on unchecked.
    auto related = [&](const QString& name) {
        QStringList out;
        for (const AMAppItemPtr& i : RelatedAppFilesScanner::relatedFilesToApplication(named(items, name)))
            out << QString(i->path()).replace(home, "~");
        return out;
    };
    const QStringList gedit = related("文本编辑器");
    // The item's own path comes first. A match is reported as the whole entry directly below the
    // searched folder, so ~/.config/gedit stands for the prefs file in it. The package name also
    // matches with an extension, as in gedit.log.
    EXPECT_EQ(gedit, (QStringList{sys + "/usr/share/applications/org.gnome.gedit.desktop", "~/.config/gedit",
                                  "~/.cache/org.gnome.gedit", "~/.local/state/gedit.log",
                                  "~/.local/share/gedit", "~/.config/autostart/org.gnome.gedit.desktop"}));
    EXPECT_TRUE(related("GNU Image Manipulation Program").contains("~/.var/app/org.gimp.GIMP"));
    EXPECT_TRUE(related("Firefox").contains("~/snap/firefox"));
    EXPECT_TRUE(related("Obsidian").contains("~/.config/Obsidian"));
    // Obsidian's own path is the AppImage, so its desktop entry has to come in as a related file
    // or it would be left behind.
    EXPECT_TRUE(related("Obsidian").contains("~/.local/share/applications/obsidian.desktop"));
}

TEST_F(LinuxInventoryTest, InstallersAreAskedWithArgumentVectors)
{
    populate();
    QDir().mkpath(m_dir.path() + "/sim");
    // The simulation names kate itself and one more package. The note is skipped, kate is left out
    // as the package asked about, and the suffix is cut, which leaves "kate-plugins".
    TestEnv::writeFile(m_dir.path() + "/sim/kate", "NOTE: This is only a simulation!\nRemv kate [22.12]\n"
                                                   "Remv kate-plugins:amd64 [22.12]\n");
    const QList<AMAppItemPtr> items = walk(0);
    platform::AppInventory& inventory = platform::current().appInventory();
    // Drops the commands that the walk has run, so the comparison at the end starts with the first
    // question asked here.
    QFile::remove(log);

    bool ok = false;
    EXPECT_EQ(inventory.removalTakesAlso(named(items, "Kate")->origin, &ok), QStringList{"kate-plugins"});
    EXPECT_TRUE(ok);
    // No simulation file exists for gedit, so the fake answers with gedit alone and nothing else
    // would go.
    EXPECT_TRUE(inventory.removalTakesAlso(named(items, "文本编辑器")->origin, &ok).isEmpty());
    // Answered without a command: the expected list below has no line for a simulated snap
    // removal.
    EXPECT_TRUE(inventory.removalTakesAlso(named(items, "Firefox")->origin, &ok).isEmpty());

    QString error;
    for (const char* name : {"文本编辑器", "GNU Image Manipulation Program", "Notes", "Firefox"})
        EXPECT_TRUE(inventory.removeWithInstaller(named(items, name)->origin, &error)) << name;
    // A copy with a package name that looks like an option. The call must fail before any command
    // runs, which the expected list confirms by having no line for it.
    platform::InstalledItem sneaky = named(items, "Kate")->origin;
    sneaky.package = "--purge";
    EXPECT_FALSE(inventory.removeWithInstaller(sneaky, &error));

    const QString aptGet = bin + "/apt-get";
    const QString asRoot = ::geteuid() == 0 ? "" : "pkexec|" + aptGet + "\n";
    QStringList expected{"apt-get|-s|remove|--|kate", "apt-get|-s|remove|--|gedit"};
    // Without root, pkexec is called with the full path of apt-get and logs its own line before
    // the apt-get line that follows in either case.
    if (::geteuid() != 0)
        expected << "pkexec|" + aptGet + "|remove|--yes|--|gedit";
    expected << "apt-get|remove|--yes|--|gedit"
             << "flatpak|uninstall|--noninteractive|--system|--|org.gimp.GIMP"
             << "flatpak|uninstall|--noninteractive|--user|--|com.example.Notes"
             << "snap|remove|--|firefox";
    EXPECT_EQ(calls(), expected);
}

// Reports in list order; a protected folder is refused, left in place and reported as failed.
class Recorder : public AsMDeleteExecutorDelegate {
public:
    // Filled while the remover works, so read it only after waitForDone().
    QStringList reports;
    void deleteRelatedFile(const std::shared_ptr<DeletableItem>& item) override
    {
        reports << "ok " + item->path();
    }
    void deleteRelatedFileFail(const std::shared_ptr<DeletableItem>& item) override
    {
        reports << "fail " + item->path();
    }
};

TEST_F(LinuxInventoryTest, TheRemoverUsesTheInstallerForPackagesAndRefusesBaseFolders)
{
    populate();
    const QList<AMAppItemPtr> items = walk(0);
    const QString cache = TestEnv::writeFile(home + "/.cache/gedit/x", "x");
    // Leaves only the commands of the removal itself for the comparison at the end.
    QFile::remove(log);
    Log::Capture capture;

    // Makes an item with nothing but a path, so it is deleted as a file and not handed to an
    // installer.
    auto file = [](const QString& path) {
        auto i = std::make_shared<AMAppItem>();
        i->setPath(path);
        return i;
    };
    Recorder recorder;
    UninstallRemover remover;
    remover.setDelegate(&recorder);
    // Mixes a package, two protected folders and an ordinary cache folder. A refusal must not stop
    // the items after it: the cache folder comes after ~/.config and still has to go.
    remover.executeDelete(
        {named(items, "Firefox"), file(home + "/.config"), file(home + "/.cache/gedit"), file(home)});
    remover.waitForDone();
    EXPECT_EQ(recorder.reports,
              (QStringList{"ok " + named(items, "Firefox")->path(), "fail " + home + "/.config",
                           "ok " + home + "/.cache/gedit", "fail " + home}));
    EXPECT_TRUE(QFileInfo(home).isDir());
    EXPECT_FALSE(QFileInfo::exists(cache));
    EXPECT_TRUE(capture.contains("--refuse to remove protected folder ---::" + home + "/.config"));
    // The Snap item runs one command, and the three path items run none.
    EXPECT_EQ(calls(), QStringList{"snap|remove|--|firefox"});
}

// With PackageKit on the bus a package goes through it alone (by the id it resolves to, no other
// package allowed to go); without it, or when the removal takes other packages the user saw, the
// confirmed apt-get path runs.
TEST_F(LinuxInventoryTest, DebianPackagesGoThroughPackageKitWhenItIsOnTheBus)
{
    // One removal through a fresh bus. An empty flag list in service starts the fake without
    // flags, which is not the same as no value, where it is not started at all.
    struct Case {
        const char* label;
        std::optional<QStringList> service; // the fake PackageKit's flags; none: not on the bus
        const char* app;
        bool removed;
        QStringList packageKitCalls;
        QStringList commands; // pkexec is left out of the expectation: it is not used as root
        QString logLine;
    };
    // The id that Resolve returned is used for the removal, and the two trailing false values
    // forbid taking dependent packages and removing unneeded ones.
    const QStringList geditThroughPackageKit{"Resolve 4 gedit",
                                             "RemovePackages 0 gedit;1.0;amd64;installed:debian false false"};
    // A refusal by PackageKit is final: the second case must not go on to an apt-get removal. With
    // PackageKit on the bus a simulation runs first, and for Kate it finds a second package, so
    // PackageKit receives no call at all. Without the service the simulation is skipped.
    const QList<Case> cases{
        {"PackageKit removes it",
         QStringList{},
         "文本编辑器",
         true,
         geditThroughPackageKit,
         {"apt-get|-s|remove|--|gedit"},
         {}},
        {"PackageKit refuses",
         QStringList{"--fail"},
         "文本编辑器",
         false,
         geditThroughPackageKit,
         {"apt-get|-s|remove|--|gedit"},
         "--uninstall package error ---::gedit fake: removal refused"},
        {"no PackageKit", std::nullopt, "文本编辑器", true, {}, {"apt-get|remove|--yes|--|gedit"}, {}},
        {"takes other packages",
         QStringList{},
         "Kate",
         true,
         {},
         {"apt-get|-s|remove|--|kate", "apt-get|remove|--yes|--|kate"},
         {}},
    };
    populate();
    QDir().mkpath(m_dir.path() + "/sim");
    TestEnv::writeFile(m_dir.path() + "/sim/kate", "Remv kate [22.12]\nRemv kate-plugins [22.12]\n");
    // Walked once for the four cases. The fake installers delete nothing, so the items stay usable
    // after a removal.
    const QList<AMAppItemPtr> items = walk(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir busDir;
        // A new bus for each case means a new fake service too, so its recorded calls start empty.
        PrivateBus bus(busDir.path());
        ASSERT_FALSE(bus.address().isEmpty());
        if (c.service) {
            ASSERT_TRUE(bus.startServices(QStringLiteral(FAKE_SERVICES), *c.service));
        }
        platform::LinuxAppInventory::Roots withBus = roots;
        // Set in the case without the service as well, so the inventory has to find out by itself
        // that nobody answers on the bus.
        withBus.packageKit = true;
        withBus.systemBusAddress = bus.address();
        platform::Platform& p = platform::current();
        // Replaces the inventory with one that uses this case's bus. The items from the earlier
        // walk are still accepted, since their origin names the package.
        p.setAppInventory(std::make_unique<platform::LinuxAppInventory>(p, withBus));
        QFile::remove(log);
        Log::Capture capture;

        // Through the remover, whose thread waits for PackageKit's signals.
        Recorder recorder;
        UninstallRemover remover;
        remover.setDelegate(&recorder);
        remover.executeDelete({named(items, c.app)});
        remover.waitForDone();
        EXPECT_EQ(recorder.reports, QStringList{(c.removed ? "ok " : "fail ") + named(items, c.app)->path()});
        // The calls are asked from the fake service itself, so there is nobody to ask when it was
        // not started.
        if (c.service) {
            EXPECT_EQ(bus.calls(), c.packageKitCalls);
        }
        QStringList commands = calls();
        // The apt-get line that pkexec goes on to produce stays in the list, so the same
        // expectation holds with and without root.
        commands.removeIf([](const QString& line) { return line.startsWith("pkexec|"); });
        EXPECT_EQ(commands, c.commands);
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(capture.contains(c.logLine)) << capture.lines().join('\n').toStdString();
        }
    }
}

} // namespace

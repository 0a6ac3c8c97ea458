// The autostart entries of a freedesktop session as login items, on a temporary XDG_CONFIG_HOME
// and XDG_CONFIG_DIRS: what is listed, what a removal changes (and never touches), what an add
// writes, and changes made by another process.

#include "platform/linux/XdgAutostart.h"
#include "tests/startup/AutostartFixture.h"
#include "tests/support/TestEnv.h"
#include "tools/startup/ASLoginStartItem.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::LoginItem;
using platform::XdgAutostart;

namespace {

// Writes desktop entry files into a temporary user folder and two system folders, then checks what
// `XdgAutostart` lists and what its removals and additions leave on disk. A file name stands for
// one entry: the user folder wins over the first system folder, which wins over the second.
// Removal therefore deletes a user file with no system entry behind it, but otherwise leaves a
// hidden user file in place. Calls go by program path while the checks look files up by `source`,
// since several files can start the same program. The pointer returned by this lookup is valid
// only while the list passed in lives.
const LoginItem* itemWithSource(const QList<LoginItem>& items, const QString& source)
{
    for (const LoginItem& i : items)
        if (i.source == source)
            return &i;
    return nullptr;
}

QStringList entryFiles(const QString& folder)
{
    // Hidden and System bring in dot files and broken links, so a leftover temporary file shows up
    // in the comparisons. Sorting by name gives them a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(XdgAutostartTest, ListsUserAndSystemEntriesByFileName)
{
    AutostartFixture f;
    const QString tool = f.program(QStringLiteral("tool"));
    // The localised name wins over the plain one, and the path is the program alone: "tool --start
    // %U" is listed as the full path of `tool`, without arguments or field code.
    const QString user =
        f.entry(f.userFolder(), "b-user.desktop",
                "[Desktop Entry]\nType=Application\nName=Tool\nName[zh_CN]=工具\nIcon=tool-icon\n"
                "Exec=tool --start %U\n");
    const QString sys = f.entry(f.systemFolder(1), "a-system.desktop",
                                "[Desktop Entry]\nType=Application\nName=Agent\nExec=/usr/bin/env\n");
    // Same file name as in the first system folder, so this one must not appear, under its own
    // name or as a third item.
    f.entry(f.systemFolder(2), "a-system.desktop",
            "[Desktop Entry]\nType=Application\nName=Shadowed\nExec=tool\n");
    // Without the .desktop ending a file is no entry, whatever it contains.
    f.entry(f.userFolder(), "notes.txt", "[Desktop Entry]\nExec=tool\n");

    const QList<LoginItem> items = XdgAutostart().snapshot();
    ASSERT_EQ(items.size(), 2);
    // Order follows the file name and not the folder: "a-system" comes before "b-user" although
    // the user folder ranks higher.
    EXPECT_EQ(items[0].source, sys);
    EXPECT_EQ(items[0].name, QStringLiteral("Agent"));
    EXPECT_EQ(items[0].path, QStringLiteral("/usr/bin/env"));
    EXPECT_EQ(items[1].source, user);
    EXPECT_EQ(items[1].name, QStringLiteral("工具"));
    EXPECT_EQ(items[1].iconName, QStringLiteral("tool-icon"));
    EXPECT_EQ(items[1].path, tool); // found through PATH
    for (const LoginItem& i : items) {
        EXPECT_TRUE(i.enabled);
        EXPECT_TRUE(i.managed);
        EXPECT_TRUE(i.note.isEmpty());
    }
}

TEST(XdgAutostartTest, UnresolvableAndMalformedEntriesAreListedByTheirFileAndRemovable)
{
    AutostartFixture f;
    // Entries that yield no program path use their own file's path instead, so they can still be
    // shown and removed. The name survives where the text can be parsed, as with "Gone". Text that
    // is not UTF-8, lacks the group header or is empty falls back to the file name.
    const struct {
        const char* file;
        QByteArray text;
        const char* name;
    } cases[] = {
        {"missing.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-program-here\n",
         "Gone"},
        {"relative.desktop", "[Desktop Entry]\nType=Application\nName=Rel\nExec=bin/x\n", "Rel"},
        {"no-exec.desktop", "[Desktop Entry]\nType=Application\nName=NoExec\n", "NoExec"},
        {"quote.desktop", "[Desktop Entry]\nType=Application\nName=Quote\nExec=\"/bin/sh -c\n", "Quote"},
        {"field.desktop", "[Desktop Entry]\nType=Application\nName=Field\nExec=%f\n", "Field"},
        {"latin1.desktop", "[Desktop Entry]\nName=Caf\xe9\nExec=/bin/sh\n", "latin1.desktop"},
        {"nogroup.desktop", "Name=x\nExec=/bin/sh\n", "nogroup.desktop"},
        {"empty.desktop", "", "empty.desktop"},
        {"link.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=https://example.org\n", "Web"},
    };
    for (const auto& c : cases)
        f.entry(f.userFolder(), c.file, c.text);
    // Has the right ending but is a directory, and must not be counted. The loop above has already
    // created the user folder it goes into.
    ASSERT_EQ(::mkdir(QFile::encodeName(f.userFolder() + "/folder.desktop").constData(), 0755), 0);

    XdgAutostart list;
    const QList<LoginItem> items = list.snapshot();
    ASSERT_EQ(items.size(), int(std::size(cases))); // the folder is no entry
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString source = f.userFolder() + QLatin1Char('/') + c.file;
        // Looked up in the list taken before the loop, so the removals made by earlier cases do
        // not disturb it.
        const LoginItem* item = itemWithSource(items, source);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->path, source);
        EXPECT_EQ(item->name, QString::fromUtf8(c.name));
        // Exactly one: the fallback path is unique to the file, so removing one broken entry
        // leaves the others alone.
        EXPECT_EQ(list.removeItemsWithPath(source), 1);
        EXPECT_FALSE(QFileInfo::exists(source));
    }
    EXPECT_TRUE(list.snapshot().isEmpty());
}

TEST(XdgAutostartTest, AFileNameThatIsNotUtf8IsRemovedByItsOwnBytes)
{
    AutostartFixture f;
    // `open()` creates files but not folders, so the folder has to be there first.
    QDir().mkpath(f.userFolder());
    const QByteArray folder = QFile::encodeName(f.userFolder());
    // Neither \xe9 nor \xe8 is valid UTF-8 before a dot, so both names decode to the same QString.
    // They are kept as bytes because the decoded text can no longer name either file.
    const QByteArray odd = folder + "/caf\xe9.desktop", other = folder + "/caf\xe8.desktop";
    for (const QByteArray& name : {odd, other}) {
        // O_EXCL fails if the file exists, which proves that the two names are really two files.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    XdgAutostart list;
    const QList<LoginItem> items = list.snapshot();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].path, items[0].source);             // empty: listed by its file
    EXPECT_EQ(list.removeItemsWithPath(items[0].path), 2); // both names read the same: one path
    struct stat st;
    // Asked with the raw bytes, as a QFileInfo built from the decoded name would look for a
    // different file.
    EXPECT_NE(::lstat(odd.constData(), &st), 0);
    EXPECT_NE(::lstat(other.constData(), &st), 0);
}

TEST(XdgAutostartTest, TwoEntriesOfOnePathAreOneRowAndRemovedTogether)
{
    AutostartFixture f;
    const QString tool = f.program(QStringLiteral("tool"));
    const QString a =
        f.entry(f.userFolder(), "a.desktop", "[Desktop Entry]\nType=Application\nName=A\nExec=tool\n");
    // The same program spelled differently: a quoted absolute path with an argument, against a
    // bare name found through PATH. Both must resolve to one path to count as duplicates.
    const QString b =
        f.entry(f.userFolder(), "b.desktop",
                "[Desktop Entry]\nType=Application\nName=B\nExec=\"" + QFile::encodeName(tool) + "\" -x\n");
    const QString other =
        f.entry(f.userFolder(), "c.desktop", "[Desktop Entry]\nType=Application\nExec=/bin/sh\n");

    XdgAutostart list;
    const QList<ASLoginStartItemPtr> rows = ASLoginStartItem::itemsFromList(list.snapshot());
    // Three entries fold into two rows, and the shared row takes its name from the first entry,
    // "A".
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0]->path, tool);
    EXPECT_EQ(rows[0]->name, QStringLiteral("A"));
    EXPECT_EQ(list.removeItemsWithPath(tool), 2);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(QFileInfo::exists(other));
    // The result counts entries changed, so a path with none left gives 0.
    EXPECT_EQ(list.removeItemsWithPath(tool), 0);
}

TEST(XdgAutostartTest, SystemEntryIsSwitchedOffByAHiddenUserEntry)
{
    AutostartFixture f;
    // The second `Hidden=false` belongs to an action group, not to the entry. It checks that
    // switching off edits the main group alone.
    const QByteArray systemText = "[Desktop Entry]\nType=Application\nName=Agent\nExec=/bin/sh -c true\n"
                                  "X-Extra=kept\n[Desktop Action a]\nHidden=false\n";
    const QString sys = f.entry(f.systemFolder(1), "agent.desktop", systemText);

    XdgAutostart list;
    // Switching off counts like a deletion, although no file was removed.
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 1);
    EXPECT_EQ(AutostartFixture::read(sys), systemText); // never touched

    const QString user = f.userFolder() + QStringLiteral("/agent.desktop");
    // `Hidden=true` goes directly under the main header, and the rest is copied unchanged, unknown
    // keys and action group included. The copy keeps Exec, which is how the entry can still be
    // listed under /bin/sh.
    EXPECT_EQ(AutostartFixture::read(user),
              "[Desktop Entry]\nHidden=true\nType=Application\nName=Agent\n"
              "Exec=/bin/sh -c true\nX-Extra=kept\n[Desktop Action a]\nHidden=false\n");
    const QList<LoginItem> items = list.snapshot();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].source, user);
    EXPECT_EQ(items[0].path, QStringLiteral("/bin/sh"));
    // A switched-off entry stays in the list, marked by `enabled` and by a note that says it is
    // disabled.
    EXPECT_FALSE(items[0].enabled);
    EXPECT_EQ(items[0].note, QStringLiteral("已停用"));
    EXPECT_EQ(entryFiles(f.userFolder()), QStringList{QStringLiteral("agent.desktop")}); // no temporary left

    // Already off: nothing more to do, and the user entry is not deleted (that would switch it on).
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 0);
    EXPECT_TRUE(QFileInfo::exists(user));
}

TEST(XdgAutostartTest, UserEntryOverSystemEntryIsHiddenNotDeleted)
{
    AutostartFixture f;
    f.entry(f.systemFolder(2), "agent.desktop",
            "[Desktop Entry]\nType=Application\nName=Agent\nExec=/bin/sh\n");
    // Starts with `Hidden=false`, so the key has to be changed in an entry that already has it.
    // Deleting the file instead would bring the system entry back to life.
    const QString user =
        f.entry(f.userFolder(), "agent.desktop",
                "[Desktop Entry]\nType=Application\nName=Mine\nExec=/bin/sh\nHidden=false\n");
    // A user entry holding only Hidden=true borrows the rest from the system entry.
    f.entry(f.systemFolder(1), "other.desktop",
            "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true\n");
    f.entry(f.userFolder(), "other.desktop", "[Desktop Entry]\nHidden=true\n");
    // GNOME's own switch reads as off too.
    f.entry(f.userFolder(), "gnome.desktop",
            "[Desktop Entry]\nType=Application\nName=G\nExec=/bin/false\nX-GNOME-Autostart-enabled=false\n");

    XdgAutostart list;
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 1);
    // The line breaks on both sides make this match a whole line and not part of a longer one.
    EXPECT_TRUE(AutostartFixture::read(user).contains("\nHidden=true\n"));
    EXPECT_TRUE(AutostartFixture::read(user).contains("Name=Mine"));

    const QList<LoginItem> items = list.snapshot();
    // Three file names, so three items: agent, gnome and other, in that order. Each is off for its
    // own reason: hidden just now, GNOME's switch, and hidden from the start.
    ASSERT_EQ(items.size(), 3);
    for (const LoginItem& i : items)
        EXPECT_FALSE(i.enabled) << i.source.toStdString();
    EXPECT_EQ(items[2].name, QStringLiteral("Other"));
    EXPECT_EQ(items[2].path, QStringLiteral("/bin/true"));
}

TEST(XdgAutostartTest, EntriesForOtherDesktopsAreNotedAndLeftAlone)
{
    AutostartFixture f; // the session is "X-Test:GNOME"
    // The session counts as both X-Test and GNOME. OnlyShowIn has to name one of them and
    // NotShowIn none, otherwise the entry is unmanaged and its note says where it does or does not
    // start.
    const struct {
        const char* file;
        const char* keys;
        bool managed;
        const char* note;
    } cases[] = {
        {"kde.desktop", "OnlyShowIn=KDE;LXQt;\n", false, "仅在 KDE、LXQt 中启动"},
        {"not-gnome.desktop", "NotShowIn=GNOME;\n", false, "不在 GNOME 中启动"},
        {"gnome.desktop", "OnlyShowIn=GNOME;\n", true, ""},
        {"not-kde.desktop", "NotShowIn=KDE;\n", true, ""},
    };
    // The file name is passed as an argument, so the commands differ while the path is /bin/sh for
    // all four. One removal call therefore addresses them together.
    for (const auto& c : cases)
        f.entry(f.userFolder(), c.file,
                QByteArray("[Desktop Entry]\nType=Application\nExec=/bin/sh ") + c.file + "\n" + c.keys);

    XdgAutostart list;
    const QList<LoginItem> items = list.snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const LoginItem* item = itemWithSource(items, f.userFolder() + QLatin1Char('/') + c.file);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->managed, c.managed);
        EXPECT_EQ(item->note, QString::fromUtf8(c.note));
    }
    // Two of the four: the unmanaged entries share the path but are skipped, and their files
    // remain.
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 2);
    EXPECT_EQ(entryFiles(f.userFolder()),
              (QStringList{QStringLiteral("kde.desktop"), QStringLiteral("not-gnome.desktop")}));
}

TEST(XdgAutostartTest, RemovalNeverLeavesTheUserFolder)
{
    AutostartFixture f;
    // An entry that is a link to a file elsewhere: the link goes, the file stays.
    const QString elsewhere = TestEnv::writeFile(f.root() + "/elsewhere/real.desktop",
                                                 "[Desktop Entry]\nType=Application\nExec=/bin/sh\n");
    ASSERT_TRUE(TestEnv::symlink(elsewhere, f.userFolder() + "/linked.desktop"));
    XdgAutostart list;
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 1);
    EXPECT_FALSE(QFileInfo(f.userFolder() + "/linked.desktop").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere));

    // The autostart folder itself a link out of the config folder: listed, never changed.
    QDir(f.userFolder()).removeRecursively();
    // The real folder had to go first, as a link cannot be created over an existing name.
    ASSERT_TRUE(TestEnv::symlink(f.root() + "/elsewhere", f.userFolder()));
    ASSERT_EQ(list.snapshot().size(), 1);
    // Reading follows the link, but deleting or adding through it would change files outside the
    // config folder, so both are refused.
    EXPECT_EQ(list.removeItemsWithPath(QStringLiteral("/bin/sh")), 0);
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_FALSE(list.insertItem(f.program(QStringLiteral("tool"))));
    // The refused add must not leave a temporary file behind in the link's target either.
    EXPECT_EQ(entryFiles(f.root() + "/elsewhere"), QStringList{QStringLiteral("real.desktop")});
}

TEST(XdgAutostartTest, AddedPathsSurviveTheRoundTripExactly)
{
    AutostartFixture f;
    QDir().rmdir(f.configHome()); // made on the first add
    // Each name strains some layer of quoting: shell-like quotes, `$` and backticks, the backslash
    // and line break of the file format, spaces at the ends, and `%`, which starts a field code in
    // Exec. Unescaped, "pct%f" would lose its "%f" when read back.
    const QStringList names = {
        QStringLiteral("with space"), QStringLiteral("q\"uote"),    QStringLiteral("dollar$HOME"),
        QStringLiteral("100%"),       QStringLiteral("pct%f"),      QStringLiteral("back\\slash"),
        QStringLiteral("中文 程序"),  QStringLiteral("tick`x`"),    QStringLiteral("new\nline"),
        QStringLiteral(" lead "),     QStringLiteral("semi;colon"), QStringLiteral(".hidden"),
    };
    XdgAutostart list;
    QStringList added;
    for (const QString& name : names) {
        added << f.program(name);
        ASSERT_TRUE(list.insertItem(added.last())) << name.toStdString();
    }
    // A document and a folder are opened with xdg-open.
    added << TestEnv::writeFile(f.root() + "/docs/报告 $1.pdf", "pdf");
    added << f.root() + "/docs";
    ASSERT_TRUE(list.insertItem(added[added.size() - 2]));
    ASSERT_TRUE(list.insertItem(added.last()));

    QStringList listed;
    for (const LoginItem& i : list.snapshot()) {
        // For the document and the folder too, the path listed has to be the thing opened and not
        // xdg-open.
        listed << i.path;
        EXPECT_TRUE(i.enabled);
        EXPECT_EQ(i.name, QFileInfo(i.path).fileName());
    }
    // The list comes back in order of file name while `added` is in order of insertion, so both
    // are sorted before comparing.
    std::sort(listed.begin(), listed.end());
    std::sort(added.begin(), added.end());
    EXPECT_EQ(listed, added);

    const QStringList files = entryFiles(f.userFolder());
    // Twelve programs, one document and one folder make 14 files. Names that reduce to the same
    // ASCII text must still get separate files.
    EXPECT_EQ(files.size(), added.size()); // unique names, no temporaries
    for (const QString& file : files) {
        EXPECT_TRUE(file.endsWith(QLatin1String(".desktop")));
        // File names are cut down to ASCII letters, digits and "-_.", so the original spelling can
        // survive only inside the entry.
        for (const QChar c : file)
            EXPECT_TRUE((c.isLetterOrNumber() && c.unicode() < 128) || QStringLiteral("-_.").contains(c))
                << file.toStdString();
    }
    // An active entry for the path already: nothing new.
    ASSERT_TRUE(list.insertItem(added.first()));
    // The repeated add reports success, as the path does start at login, but writes no file.
    EXPECT_EQ(entryFiles(f.userFolder()).size(), added.size());
    EXPECT_FALSE(list.insertItem(f.root() + "/no/such/file"));
    EXPECT_FALSE(list.insertItem(QStringLiteral("relative/path")));
}

TEST(XdgAutostartTest, AddNeverReplacesAnEntryOfTheSameName)
{
    AutostartFixture f;
    const QString tool = f.program(QStringLiteral("tool"));
    const QByteArray systemText = "[Desktop Entry]\nType=Application\nExec=/bin/true\n";
    // A name used in a system folder counts as taken although the user folder has no such file.
    // With "tool-2" taken by the user entry, the next free name is "tool-3".
    f.entry(f.systemFolder(2), "tool.desktop", systemText);
    const QByteArray userText = "[Desktop Entry]\nType=Application\nExec=/bin/false\n";
    f.entry(f.userFolder(), "tool-2.desktop", userText);

    ASSERT_TRUE(XdgAutostart().insertItem(tool));
    EXPECT_EQ(AutostartFixture::read(f.userFolder() + "/tool-2.desktop"), userText);
    EXPECT_FALSE(QFileInfo::exists(f.userFolder() + "/tool.desktop")); // would hide the system entry
    EXPECT_TRUE(AutostartFixture::read(f.userFolder() + "/tool-3.desktop")
                    .contains("Exec=\"" + QFile::encodeName(tool) + "\""));
}

TEST(XdgAutostartTest, ChosenDesktopEntryIsCopied)
{
    AutostartFixture f;
    const QString tool = f.program(QStringLiteral("tool"));
    // A desktop entry picked in the chooser is itself a file, but must not be treated as a
    // document for xdg-open: its program, name and icon are what should be listed.
    const QString app = TestEnv::writeFile(f.root() + "/share/applications/org.example.Tool.desktop",
                                           "[Desktop Entry]\nType=Application\nName=Example\nIcon=example\n"
                                           "Exec=tool %U\nNoDisplay=true\n");
    XdgAutostart list;
    EXPECT_EQ(list.applicationsFolder(), f.root() + "/share/applications");
    ASSERT_TRUE(list.insertItem(app));
    const QList<LoginItem> items = list.snapshot();
    ASSERT_EQ(items.size(), 1);
    // Resolved from the copied Exec line, so the item goes by its program and not by the file that
    // was chosen.
    EXPECT_EQ(items[0].path, tool);
    EXPECT_EQ(items[0].name, QStringLiteral("Example"));
    EXPECT_EQ(items[0].iconName, QStringLiteral("example"));
    EXPECT_EQ(items[0].source, f.userFolder() + "/org.example.Tool.desktop");
}

TEST(XdgAutostartTest, ChangesByAnotherProcessAreNoticed)
{
    AutostartFixture f;
    // With the config folder gone, the observer starts with neither folder in place and has to
    // notice them when they are created.
    QDir().rmdir(f.configHome());
    XdgAutostart list;
    const std::unique_ptr<platform::LoginItemsObserver> observer = list.addObserver();
    QSignalSpy changed(observer.get(), &platform::LoginItemsObserver::listDidChange);

    auto run = [&](const QString& script) {
        QProcess p;
        // After "-c" and the script, "sh" becomes $0 and the folder $1. Passing the folder as an
        // argument spares quoting it inside the script.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), script, QStringLiteral("sh"), f.userFolder()});
        // The script has ended before the test goes on, so its change is on disk whichever signal
        // ends the wait that follows.
        ASSERT_TRUE(p.waitForFinished(30000));
        ASSERT_EQ(p.exitCode(), 0);
    };
    // The folders appear later: first the config folder, then autostart, then an entry in it.
    run(QStringLiteral("mkdir -p \"$1\""));
    ASSERT_TRUE(changed.wait(10000));
    changed.clear();
    run(QStringLiteral("printf '[Desktop Entry]\\nType=Application\\nExec=/bin/sh\\n' > \"$1/x.desktop\""));
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_EQ(list.snapshot().size(), 1);
    changed.clear();
    // Edited in place.
    run(QStringLiteral("printf 'Hidden=true\\n' >> \"$1/x.desktop\""));
    // Appending adds or renames nothing in the folder, so watching just its list of names would
    // miss this. The new line falls into the file's only group and so switches the entry off.
    ASSERT_TRUE(changed.wait(10000));
    EXPECT_FALSE(list.snapshot().value(0).enabled);
    changed.clear();
    // A system folder.
    run(QStringLiteral("mkdir -p \"$1/../../sys2/autostart\" && : > \"$1/../../sys2/autostart/y.desktop\""));
    ASSERT_TRUE(changed.wait(10000));
    // The disabled x.desktop still counts, and the empty y.desktop is listed by its file, which
    // makes two.
    EXPECT_EQ(list.snapshot().size(), 2);
}

// The Linux table on a fixture system root and home: rotated logs only, the XDG cache, the
// freedesktop trash of the home and of mounted volumes, and no Xcode.

#include "platform/linux/LinuxJunkLocations.h"
#include "platform/linux/LinuxWorkspace.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/junk/FastCleanScanFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::LinuxJunkLocations;

// Checks the Linux location table directly, for its rules on log names, mount points and mail
// attachments, and then through whole scans of small folder trees. The scan fixture points the
// home folder, the system root and the mount table at one temporary folder, so beginScan works on
// prepared places and not on those of the machine. Tests that need other locations or another
// process list replace them on the current platform before scanning. The closing test feeds the
// scanner fake locations to show how it treats unusable ones, whatever table they come from.
TEST(LinuxJunkLocationsTest, RotatedLogNames)
{
    const struct {
        const char* name;
        bool rotated;
    } cases[] = {
        {"syslog.1", true},
        {"syslog.2.gz", true},
        {"kern.log.old", true},
        {"dpkg.log.3.xz", true},
        {"messages-20240101", true},
        {"eipp.log.zst", true},
        {"syslog", false},
        {"Xorg.0.log", false},
        {"history.log", false},
        {"lastlog", false},
        {"wtmp", false},
        {".gz", false},
        {"php8.2-fpm.log", false},
        {"messages-2024", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinuxJunkLocations::isRotatedLogName(c.name), c.rotated) << c.name;
}

TEST(LinuxJunkLocationsTest, MountPointsAreUnescapedAndListedOnce)
{
    QTemporaryDir dir;
    // The fifth field is the mount point, in which the kernel writes a space as the octal escape
    // \040. The volume appears twice but is expected once, and the line with too few fields adds
    // nothing.
    const QString table = TestEnv::writeFile(dir.path() + "/mountinfo",
                                             "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "30 22 8:2 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                             "31 22 8:2 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                             "garbage\n");
    EXPECT_EQ(LinuxJunkLocations::mountPoints(table), (QList<QByteArray>{"/", "/media/u/My Disk"}));
    // A mount table that cannot be read gives an empty list.
    EXPECT_TRUE(LinuxJunkLocations::mountPoints(dir.path() + "/missing").isEmpty());
}

// Thunderbird copies opened attachments to the user's temporary folder; the running system's
// table must look there, not in this program's private temporary folder.
TEST(LinuxJunkLocationsTest, MailAttachmentsAreLookedUpInTheUsersTemporaryFolder)
{
    QTemporaryDir tmp;
    const QByteArray saved = qgetenv("TMPDIR");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right state.
    const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
    fake::installPlatform();
    const struct {
        const char* name;
        // No value means that TMPDIR is removed for this case, which differs from setting it to an
        // empty string.
        std::optional<QString> tmpdir;
        // Trailing slashes are dropped, so "//" leaves no double slash in the result. An unset or
        // relative TMPDIR falls back to /tmp.
        QString folder;
    } cases[] = {
        {"set", tmp.path(), tmp.path()},
        {"trailing slash", tmp.path() + "//", tmp.path()},
        {"unset", std::nullopt, "/tmp"},
        {"relative", QStringLiteral("tmp"), "/tmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.tmpdir)
            qputenv("TMPDIR", QFile::encodeName(*c.tmpdir));
        else
            qunsetenv("TMPDIR");
        // A fresh list each round makes sure that the first location belongs to this case and not
        // to the one before.
        QList<platform::JunkLocation> locations;
        LinuxJunkLocations().folderPath(2, locations); // no system root: the running system
        ASSERT_FALSE(locations.isEmpty());
        EXPECT_EQ(locations[0], (platform::JunkLocation{QFile::encodeName(c.folder + "/mozilla_tester0"),
                                                        platform::JunkLocation::Folder}));
    }
    if (wasSet)
        qputenv("TMPDIR", saved);
    else
        qunsetenv("TMPDIR");
}

// Lays out a system root, a home and a mounted volume side by side in one temporary folder. The
// variables that lead to the home are changed for the whole process, so SetUp saves them before
// touching them.
class LinuxJunkScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        sys = m_dir.path() + "/sys";
        home = m_dir.path() + "/home";
        // The space in the name is deliberate: the volume's trash is found only if the mount point
        // is unescaped correctly.
        volume = m_dir.path() + "/vol two";
        for (const char* v : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.insert(v, qgetenv(v));
        qputenv("HOME", QFile::encodeName(home));
        // With the XDG variables unset, the standard defaults below HOME apply: .cache for caches
        // and .local/share for data.
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        fake::installPlatform();
        // Written as the kernel would write it, so "vol two" becomes "vol\040two" in the mount
        // table.
        QByteArray escaped = QFile::encodeName(volume).replace(" ", "\\040");
        const QString mountInfo = TestEnv::writeFile(m_dir.path() + "/mountinfo",
                                                     "40 1 8:3 / " + escaped + " rw - ext4 /dev/sdc1 rw\n");
        // Replaces the locations of the platform installed above, so this has to come after
        // installPlatform.
        platform::current().setJunkLocations(std::make_unique<LinuxJunkLocations>(sys, mountInfo));
    }
    void TearDown() override
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }

    QTemporaryDir m_dir;
    QMap<QByteArray, QByteArray> m_saved;
    QString sys, home, volume;
};

TEST_F(LinuxJunkScanTest, FiveCategoriesWithTheLinuxPlaces)
{
    using TestEnv::writeSizedFile;
    // /var/log: only what rotation retired; live logs, folders and links stay.
    writeSizedFile(sys + "/var/log/syslog", 10);
    writeSizedFile(sys + "/var/log/syslog.1", 20);
    writeSizedFile(sys + "/var/log/syslog.2.gz", 30);
    writeSizedFile(sys + "/var/log/messages-20240101", 7);
    // Log folders are searched too: in apt the rotated file becomes an item, while history.log
    // stays.
    writeSizedFile(sys + "/var/log/apt/history.log", 5);
    writeSizedFile(sys + "/var/log/apt/history.log.1.gz", 6);
    // The folder name old.1 looks rotated, but the rule is for files, so neither the folder nor
    // the live log in it is taken.
    writeSizedFile(sys + "/var/log/old.1/live.log", 4);
    TestEnv::symlink(sys + "/var/log/syslog", sys + "/var/log/link.1");
    writeSizedFile(sys + "/var/crash/_usr_bin_x.1000.crash", 40);
    writeSizedFile(home + "/.xsession-errors.old", 41);
    // The XDG cache lists JetBrains as a whole, so its log rule adds nothing more.
    writeSizedFile(home + "/.cache/fontconfig/x", 50);
    writeSizedFile(home + "/.cache/JetBrains/IdeaIC2023.2/log/idea.log", 8);
    writeSizedFile(home + "/.var/app/org.foo.App/cache/fontconfig/y", 9);
    writeSizedFile(home + "/.minecraft/logs/latest.log", 3);
    writeSizedFile(home + "/.local/share/Steam/appcache/a", 2);
    writeSizedFile(sys + "/tmp/mozilla_tester0/att.pdf", 12);
    writeSizedFile(home + "/.claws-mail/mimetmp/b.doc", 13);
    // The trash folder on a mounted volume carries the numeric user id in its name, so the paths
    // have to be built at run time.
    const QString uid = QString::number(getuid());
    writeSizedFile(volume + "/.Trash-" + uid + "/files/t1", 14);
    // The info folder only describes trashed files. It gives no item of its own, as the expected
    // map for category 3 shows.
    writeSizedFile(volume + "/.Trash-" + uid + "/info/t1.trashinfo", 1);
    writeSizedFile(home + "/.local/share/Trash/files/gone.txt", 15);

    // One map for each category, in scan order. A cache folder is a single item with the size of
    // its content, such as fontconfig with 50, while the Minecraft and Steam places are listed by
    // their entries. The last map is empty because Linux has no Xcode category content.
    const QList<QMap<QString, quint64>> expected{
        {{sys + "/var/log/syslog.1", 20},
         {sys + "/var/log/syslog.2.gz", 30},
         {sys + "/var/log/messages-20240101", 7},
         {sys + "/var/log/apt/history.log.1.gz", 6},
         {sys + "/var/crash/_usr_bin_x.1000.crash", 40},
         {home + "/.xsession-errors.old", 41}},
        {{home + "/.cache/fontconfig", 50},
         {home + "/.cache/JetBrains", 8},
         {home + "/.var/app/org.foo.App/cache/fontconfig", 9},
         {home + "/.minecraft/logs/latest.log", 3},
         {home + "/.local/share/Steam/appcache/a", 2}},
        {{sys + "/tmp/mozilla_tester0/att.pdf", 12}, {home + "/.claws-mail/mimetmp/b.doc", 13}},
        {{volume + "/.Trash-" + uid + "/files/t1", 14}, {home + "/.local/share/Trash/files/gone.txt", 15}},
        {},
    };
    const QList<TCTreeNodePtr> result = FastCleanScanFile().beginScan();
    ASSERT_EQ(result.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QMap<QString, quint64> items;
        for (const TCTreeNodePtr& item : result[i]->detailChildren) {
            items.insert(item->path, item->byte);
            EXPECT_EQ(item->selectState, i <= 2 ? 1 : 0);
        }
        EXPECT_EQ(result[i]->title, FastCleanScanFile::getName()[i]);
        EXPECT_EQ(items, expected[i]);
    }
    EXPECT_EQ(result[4]->size, QStringLiteral("0.00 KB"));
}

// A "Documents" folder outside every location, with names each rule would take as junk.
QString writeDocuments(const QString& folder)
{
    TestEnv::writeSizedFile(folder + "/secret-document.txt", 100);
    TestEnv::writeSizedFile(folder + "/syslog.1", 100);               // a rotated log's name
    TestEnv::writeSizedFile(folder + "/cache/secret-cache.txt", 100); // an application's cache
    TestEnv::writeSizedFile(folder + "/files/secret-trash.txt", 100); // a trash's files
    return folder;
}

// lstat describes the link itself, where stat would follow it to Documents. A path that cannot be
// read gives 0.
quint64 linkSize(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_size) : 0;
}

// Plants links to an outside folder at several depths. Where a location lists entries, the link
// may be an item with its own small size; where the scan would have to go through the link to find
// entries, it must yield nothing.
TEST_F(LinuxJunkScanTest, ALinkBelowALocationIsAnItemOnlyAsTheLinkItself)
{
    const QString documents = writeDocuments(m_dir.path() + "/Documents");
    // Creates the version folder 1.8, so that the Log link below stands where a version's log is
    // looked for.
    TestEnv::writeSizedFile(home + "/.lunarclient/offline/1.8/natives/x", 1);
    TestEnv::writeSizedFile(home + "/.var/app/org.foo.App/.keep", 1);
    // A real rotated log, checked at the end, shows that the log folder was scanned at all and
    // that the missing items are not due to an empty scan.
    TestEnv::writeSizedFile(sys + "/var/log/kern.log.1", 4);
    const struct {
        const char* name;
        QString link;
        bool listed; // as the link itself
    } cases[] = {
        {"an entry of the cache", home + "/.cache/docs", true},
        {"a Lunar Client version's log", home + "/.lunarclient/offline/1.8/Log", true},
        {"a Flatpak application's cache", home + "/.var/app/org.foo.App/cache", false},
        {"a Flatpak application", home + "/.var/app/org.bar.App", false},
        {"a folder of the system logs", sys + "/var/log/apps", false},
        {"a volume's trash", volume + "/.Trash-" + QString::number(getuid()), false},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(TestEnv::symlink(documents, c.link)) << c.name;

    QMap<QString, quint64> items;
    for (const TCTreeNodePtr& category : FastCleanScanFile().beginScan())
        for (const TCTreeNodePtr& item : category->detailChildren)
            items.insert(item->path, item->byte);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The link exists, so linkSize is above 0, and the default of 0 for an unlisted path makes
        // the comparison fail.
        if (c.listed)
            EXPECT_EQ(items.value(c.link, 0), linkSize(c.link));
        else
            EXPECT_FALSE(items.contains(c.link));
    }
    EXPECT_TRUE(items.contains(sys + "/var/log/kern.log.1"));
    // Compares the last part of each path with the names in Documents, so content reached through
    // a link is noticed whichever link it came through.
    for (const QString& item : items.keys())
        for (const char* name :
             {"secret-document.txt", "syslog.1", "cache", "secret-cache.txt", "files", "secret-trash.txt"})
            EXPECT_FALSE(item.endsWith(QLatin1Char('/') + name)) << item.toStdString();
}

// A fake /proc whose processes of the current user hold files open, map them or work in them.
class HeldFiles {
public:
    // Each method adds one entry for a process id and returns the object, so a whole process table
    // can be written as one chain.
    explicit HeldFiles(const QString& proc) : m_proc(proc) {}
    // In /proc an open file is a link named after its descriptor, so open(700, 3, x) creates
    // 700/fd/3 pointing to x.
    HeldFiles& open(int pid, int fd, const QString& target)
    {
        TestEnv::symlink(target, QStringLiteral("%1/%2/fd/%3").arg(m_proc).arg(pid).arg(fd));
        return *this;
    }
    // The text is written as given, so the caller supplies complete lines in the kernel's maps
    // format.
    HeldFiles& maps(int pid, const QByteArray& text)
    {
        TestEnv::writeFile(QStringLiteral("%1/%2/maps").arg(m_proc).arg(pid), text);
        return *this;
    }
    HeldFiles& cwd(int pid, const QString& target)
    {
        TestEnv::symlink(target, QStringLiteral("%1/%2/cwd").arg(m_proc).arg(pid));
        return *this;
    }

private:
    QString m_proc;
};

// Holds cache entries in four ways: an open file, a mapped file, a working folder and an open file
// already deleted. Each must keep the whole entry out of the result, even when the held file lies
// several folders deeper.
TEST_F(LinuxJunkScanTest, CachesThatARunningProcessHoldsAreLeftAlone)
{
    // The cache is moved to another folder through a link: the system names the held files by
    // their real place.
    const QString real = QDir(m_dir.path()).canonicalPath() + "/real-cache";
    QDir().mkpath(real);
    TestEnv::symlink(real, home + "/.cache");
    using TestEnv::writeSizedFile;
    writeSizedFile(real + "/mozilla/firefox/p.default/cache2/entries/AB12", 10);
    writeSizedFile(real + "/mesa_shader_cache/0a/blob", 20);
    writeSizedFile(real + "/thumbnails/normal/x.png", 30);
    writeSizedFile(real + "/deleted-but-open/x", 35);
    writeSizedFile(real + "/fontconfig/cache-8", 40);
    writeSizedFile(real + "/pip/http/y", 50);
    writeSizedFile(home + "/.local/share/Trash/files/video.mkv", 60);

    const QString proc = m_dir.path() + "/proc";
    HeldFiles(proc)
        .open(700, 3, real + "/mozilla/firefox/p.default/cache2/entries/AB12")
        .open(700, 4, "socket:[1234]")
        .open(700, 5, real) // the cache folder itself: none of its entries in particular
        .maps(701, "7f00-7f10 r--p 00000000 08:01 99   " + QFile::encodeName(real) +
                       "/mesa_shader_cache/0a/blob\n7f10-7f20 rw-p 00000000 00:00 0   [heap]\n")
        .cwd(702, real + "/thumbnails/normal")
        .open(703, 3, real + "/deleted-but-open/gone (deleted)")
        .open(704, 3, QDir(m_dir.path()).canonicalPath() + "/home/.local/share/Trash/files/video.mkv");
    // The workspace reads the process table from this folder, so it is installed after the entries
    // are written and before the scan.
    platform::current().setWorkspace(std::make_unique<platform::LinuxWorkspace>(proc, QStringList{}));

    const QList<TCTreeNodePtr> result = FastCleanScanFile().beginScan();
    ASSERT_EQ(result.size(), 5);
    QStringList items;
    for (const TCTreeNodePtr& c : result)
        for (const TCTreeNodePtr& item : c->detailChildren)
            items << item->path.mid(home.size() + 1);
    items.sort();
    // Only the two entries that no process holds remain. The open video keeps the trash empty, and
    // the open cache folder itself did not block its entries.
    EXPECT_EQ(items, (QStringList{".cache/fontconfig", ".cache/pip"}));
}

} // namespace

namespace {

// Puts four unusable locations ahead of one good folder in the same category. The good one still
// gives its entry, so a bad location is skipped without ending the category.
TEST(JunkScanLocationsTest, RelativeMissingAndNonFolderLocationsGiveNothing)
{
    QTemporaryDir dir;
    const QString file = TestEnv::writeSizedFile(dir.path() + "/plain", 3);
    TestEnv::writeSizedFile(dir.path() + "/folder/a", 1);
    const fake::Installed fakes = fake::installPlatform();
    using platform::JunkLocation;
    fakes.junkLocations->categories[0] = {
        {"folder", JunkLocation::Folder}, // relative: never taken from the current folder
        {QFile::encodeName(dir.path() + "/missing"), JunkLocation::Folder},
        {QFile::encodeName(file), JunkLocation::Folder}, // a file where a folder should be
        {QFile::encodeName(dir.path() + "/gone"), JunkLocation::Item},
        {QFile::encodeName(dir.path() + "/folder"), JunkLocation::Folder},
    };
    const QList<TCTreeNodePtr> result = FastCleanScanFile().beginScan();
    ASSERT_EQ(result.size(), 5);
    // A Folder location stands for its entries and not for itself, so the result is folder/a and
    // not folder.
    EXPECT_EQ(result[0]->children, QStringList{dir.path() + "/folder/a"});
}

} // namespace

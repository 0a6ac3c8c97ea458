// The Linux table on a fixture system root and home: rotated logs only, the XDG cache, the
// freedesktop trash of the home and of mounted volumes, and no Xcode.

#include "platform/linux/LinuxJunkLocations.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/junk/FastCleanScanFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using platform::LinuxJunkLocations;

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
    const QString table = TestEnv::writeFile(dir.path() + "/mountinfo",
                                             "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                             "30 22 8:2 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                             "31 22 8:2 / /media/u/My\\040Disk rw - vfat /dev/sdb1 rw\n"
                                             "garbage\n");
    EXPECT_EQ(LinuxJunkLocations::mountPoints(table), (QList<QByteArray>{"/", "/media/u/My Disk"}));
    EXPECT_TRUE(LinuxJunkLocations::mountPoints(dir.path() + "/missing").isEmpty());
}

class LinuxJunkScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        sys = m_dir.path() + "/sys";
        home = m_dir.path() + "/home";
        volume = m_dir.path() + "/vol two";
        for (const char* v : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            m_saved.insert(v, qgetenv(v));
        qputenv("HOME", QFile::encodeName(home));
        qunsetenv("XDG_CACHE_HOME");
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
        fake::installPlatform();
        QByteArray escaped = QFile::encodeName(volume).replace(" ", "\\040");
        const QString mountInfo = TestEnv::writeFile(m_dir.path() + "/mountinfo",
                                                     "40 1 8:3 / " + escaped + " rw - ext4 /dev/sdc1 rw\n");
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
    writeSizedFile(sys + "/var/log/apt/history.log", 5);
    writeSizedFile(sys + "/var/log/apt/history.log.1.gz", 6);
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
    const QString uid = QString::number(getuid());
    writeSizedFile(volume + "/.Trash-" + uid + "/files/t1", 14);
    writeSizedFile(volume + "/.Trash-" + uid + "/info/t1.trashinfo", 1);
    writeSizedFile(home + "/.local/share/Trash/files/gone.txt", 15);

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

} // namespace

namespace {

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
    EXPECT_EQ(result[0]->children, QStringList{dir.path() + "/folder/a"});
}

} // namespace

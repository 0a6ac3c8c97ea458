/*
 * Checks how the trash is emptied and how disk access is judged, for the Linux and the macOS
 * cleanup, on folders in a temporary directory. The Linux tests fill the trash category of a fake
 * junk table and look at what is left on disk, since that cleanup deletes the files itself. The
 * macOS tests install a platform on a root folder and put a fake sudo on its command path, so they
 * check the command's arguments and nothing is deleted. USER and TMPDIR are changed for those
 * tests and restored afterwards.
 */
#include "base/Log.h"
#include "platform/linux/LinuxJunkCleanup.h"
#include "platform/macos/MacJunkCleanup.h"
#include "platform/macos/MacPlatform.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::JunkLocation;

// Takes bytes and uses lstat(), so it can ask for names that are not UTF-8 and for links whose
// target is missing.
bool present(const QByteArray& path)
{
    struct stat st {};
    return lstat(path.constData(), &st) == 0;
}

// Two freedesktop trashes (the home one and a volume's), with a link out of the trash, a name
// that is not UTF-8, and things in info/ that are not trash records.
class LinuxTrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = fake::installPlatform();
        for (const QString& trash : {home, volume}) {
            TestEnv::writeSizedFile(trash + "/files/report.pdf", 10);
            TestEnv::writeSizedFile(trash + "/files/folder/inner.txt", 10);
            // The target is created only after the loop; a link may point to something that does
            // not exist yet.
            TestEnv::symlink(outside, trash + "/files/link to outside");
            TestEnv::writeFile(trash + "/info/report.pdf.trashinfo", "[Trash Info]\n");
            TestEnv::writeFile(trash + "/info/folder.trashinfo", "[Trash Info]\n");
            TestEnv::writeFile(trash + "/info/README", "kept");
            // The trash's cache of folder sizes, which is out of date once the files are gone and
            // must be removed with them.
            TestEnv::writeFile(trash + "/directorysizes", "10 0 folder\n");
            // Only the bytes can name it.
            if (FILE* f = fopen((QFile::encodeName(trash) + "/files/caf\xe9").constData(), "w"))
                fclose(f);
            // Makes sure that the file was really created, or the later check that it is gone
            // would prove nothing.
            EXPECT_TRUE(present(QFile::encodeName(trash) + "/files/caf\xe9"));
        }
        TestEnv::writeSizedFile(outside + "/precious.txt", 10);
        // One entry ends in a slash and the other does not; both must be recognised as the files/
        // folder of a trash.
        fakes.junkLocations->categories[3] = {
            {QFile::encodeName(volume + "/files/"), JunkLocation::Folder},
            {QFile::encodeName(home + "/files"), JunkLocation::Folder},
            {QFile::encodeName(notATrash), JunkLocation::Folder}, // not a trash's files/ folder
        };
        TestEnv::writeSizedFile(notATrash + "/keep.txt", 10);
    }

    QTemporaryDir dir;
    QString home = dir.path() + "/home/.local/share/Trash";
    QString volume = dir.path() + "/media/usb/.Trash-1000";
    QString outside = dir.path() + "/outside";
    QString notATrash = dir.path() + "/downloads";
    fake::Installed fakes{};
};

TEST_F(LinuxTrashTest, EmptiesFilesAndTheirRecordsOfEveryListedTrashWithoutFollowingLinks)
{
    platform::LinuxJunkCleanup cleanup;
    // The result names the trash folders, not their files/ folders, in the order of the table. The
    // downloads folder is missing from it because it was refused.
    EXPECT_EQ(cleanup.emptyTrash(), volume + ", " + home);
    for (const QString& trash : {home, volume}) {
        EXPECT_EQ(QDir(trash + "/files")
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  QStringList())
            << trash.toStdString();
        // Asked separately by its bytes, because the list above works with decoded names.
        EXPECT_FALSE(present(QFile::encodeName(trash) + "/files/caf\xe9"));
        EXPECT_EQ(QDir(trash + "/info").entryList(QDir::Files), QStringList{"README"});
        EXPECT_FALSE(QFile::exists(trash + "/directorysizes"));
    }
    EXPECT_TRUE(QFile::exists(outside + "/precious.txt"));
    EXPECT_TRUE(QFile::exists(notATrash + "/keep.txt"));
    EXPECT_EQ(platform::LinuxJunkCleanup().fullDiskAccessStatus(), platform::JunkCleanup::Granted);
}

TEST_F(LinuxTrashTest, ATrashReachedThroughALinkIsLeftAlone)
{
    const QString linked = dir.path() + "/linked";
    // The link replaces the trash folder itself, one level above files/. The path in the table
    // looks like a normal trash, so each part of it has to be checked, not just the last.
    ASSERT_TRUE(QDir().rename(volume, dir.path() + "/real"));
    TestEnv::symlink(dir.path() + "/real", linked);
    fakes.junkLocations->categories[3] = {{QFile::encodeName(linked + "/files"), JunkLocation::Folder}};
    EXPECT_EQ(platform::LinuxJunkCleanup().emptyTrash(), QString());
    EXPECT_TRUE(QFile::exists(dir.path() + "/real/files/report.pdf"));
    EXPECT_TRUE(QFile::exists(dir.path() + "/real/info/report.pdf.trashinfo"));
}

// The macOS flavour below a fixture root: user "tester".
class MacCleanupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved before the change, since both variables belong to the whole process and other
        // tests read them.
        m_user = qgetenv("USER");
        m_tmp = qgetenv("TMPDIR");
        qputenv("USER", "tester");
        qputenv("TMPDIR", QFile::encodeName(dir.path() + "/tmp"));
        QDir().mkpath(dir.path() + "/tmp");
        auto p = platform::makeMacPlatform(root);
        // Commands are looked up in bin, where a test can place its own sudo.
        p->setCommands(std::make_unique<platform::CommandPath>(QStringList{bin}));
        platform::Platform::install(std::move(p));
    }
    void TearDown() override
    {
        qputenv("USER", m_user);
        qputenv("TMPDIR", m_tmp);
        fake::installPlatform();
    }
    platform::JunkCleanup& cleanup() const { return platform::current().junkCleanup(); }

    QTemporaryDir dir;
    QString root = dir.path() + "/root";
    QString home = root + "/Users/tester";
    QString bin = dir.path() + "/bin";

private:
    QByteArray m_user, m_tmp;
};

TEST_F(MacCleanupTest, FullDiskAccessIsReadThroughTheSafariFolder)
{
    {
        Log::Capture log;
        // The Safari folder does not exist yet, which says nothing about access, so the answer is
        // neither granted nor denied.
        EXPECT_EQ(cleanup().fullDiskAccessStatus(), platform::JunkCleanup::Undetermined);
        EXPECT_TRUE(log.contains("isSandboxed : 0"));
        EXPECT_TRUE(log.contains(QStringLiteral("userHomePath : %1, path : %1/Library/Safari").arg(home)));
    }
    TestEnv::writeFile(home + "/Library/Safari/History.db", "");
    {
        // A fresh capture, so the lines of the first check cannot satisfy this one.
        Log::Capture log;
        EXPECT_EQ(cleanup().fullDiskAccessStatus(), platform::JunkCleanup::Granted);
        EXPECT_TRUE(log.contains("paths : (History.db)"));
    }
}

// Run as an ordinary user even when the suite runs as root: the administrator can list anything.
TEST_F(MacCleanupTest, ASafariFolderThatCannotBeListedMeansNoAccess)
{
    // When the test has been run again as another user, this run has nothing left to check.
    if (Unprivileged::rerunAsNobody())
        return;
    TestEnv::writeFile(home + "/Library/Safari/History.db", "");
    // The folder exists but cannot be listed, and that is what separates Denied from Undetermined.
    QFile::setPermissions(home + "/Library/Safari", QFileDevice::Permissions());
    EXPECT_EQ(cleanup().fullDiskAccessStatus(), platform::JunkCleanup::Denied);
    // The permissions are given back so that the temporary directory can be removed.
    QFile::setPermissions(home + "/Library/Safari",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(MacCleanupTest, TheTrashIsEmptiedByTheFixedRmCommandThroughTheTrashRunner)
{
    const QString record = dir.path() + "/sudo.args";
    // Writes each argument on its own line, so a name with a space shows up as one argument and
    // not as two.
    TestEnv::writeScript(bin, "sudo",
                         QByteArray("printf '%s\\n' \"$@\" > '") + QFile::encodeName(record) + "'\n");
    TestEnv::writeSizedFile(home + "/.Trash/a.txt", 10);
    TestEnv::writeSizedFile(home + "/.Trash/b c.txt", 10);

    const QString output = cleanup().emptyTrash();
    EXPECT_EQ(output, dir.path() + "/tmp/ReMoveTrashTemp.plist");
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // The shell expanded the pattern to both files, in sorted order, before sudo was called.
    EXPECT_EQ(QString::fromUtf8(args.readAll()),
              QStringLiteral("rm\n-rf\n%1/.Trash/a.txt\n%1/.Trash/b c.txt\n").arg(home));

    // "~" stays unquoted so that the shell still expands it.
    EXPECT_EQ(platform::MacJunkCleanup::trashCommand("~"), "sudo rm -rf ~/.Trash/*");
    EXPECT_EQ(platform::MacJunkCleanup::trashCommand("/Users/o'neil"),
              "sudo rm -rf '/Users/o'\\''neil'/.Trash/*");
}

} // namespace

// Moving chosen items to the trash: the freedesktop.org layout in a temporary XDG_DATA_HOME, the
// volume trashes of a second file system (as root), the folder layout of the macOS flavour, and
// the refusals every remover makes.

#include "exec/FileRemoval.h"
#include "platform/Platform.h"
#include "platform/TrashMove.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using exec::FileRemoval;
using platform::TrashMove;

namespace {

// By the exact bytes of the path (a text conversion would lose names that are not UTF-8).
QByteArray readAll(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The marker makes a missing file show up as a plain mismatch in the comparisons, not as empty
    // content.
    if (fd < 0)
        return "<unreadable>";
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

bool exists(const QByteArray& path)
{
    // lstat looks at the name itself, so a link counts as existing even when its target is gone.
    struct stat st;
    return lstat(path.constData(), &st) == 0;
}

void makeFolder(const QByteArray& path, mode_t mode = 0755)
{
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(path)));
    // mkpath leaves the mode to the umask and does not change a folder that is already there, so
    // the mode is set afterwards; parents made on the way keep their defaults. A failed ASSERT in
    // this helper ends just the helper, and the test goes on with the failure recorded.
    ASSERT_EQ(chmod(path.constData(), mode), 0);
}

void writeFile(const QByteArray& path, const QByteArray& content)
{
    // O_TRUNC lets a test write the same path again in a later round without old bytes remaining.
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString() << ": " << std::strerror(errno);
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// The record without its date, and the date checked to be now (local time, to the second).
QByteArray recordWithoutDate(const QByteArray& record)
{
    // The pattern ends in a newline and the end of the text, so the date has to be the last line
    // of the record.
    static const QRegularExpression date(QStringLiteral("\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n$"));
    const QRegularExpressionMatch m = date.match(QString::fromUtf8(record));
    if (!m.hasMatch())
        return "<no date line>: " + record;
    const QDateTime when = QDateTime::fromString(m.captured(1), Qt::ISODate);
    // The date carries no zone and is read as local time. A minute either way leaves room for a
    // slow run.
    if (qAbs(when.secsTo(QDateTime::currentDateTime())) > 60)
        return "<date not now>: " + record;
    // The match covers 34 bytes: a newline, "DeletionDate=" (13), the date (19) and the last
    // newline. It is plain ASCII, so its length in characters can be cut from the bytes. One
    // newline is put back to end the Path line.
    return record.left(record.size() - qsizetype(m.capturedLength(0))) + "\n";
}

class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = QFile::encodeName(m_dir.path());
        m_data = m_base + "/data";
        m_oldData = qgetenv("XDG_DATA_HOME");
        // Must come before linuxTrashPlaces(), whose answer depends on it; the checks below make
        // sure that the trash lies in the temporary folder before anything is moved.
        qputenv("XDG_DATA_HOME", m_data);
        fake::installPlatform();
        // The Linux flavour's own choice of trash.
        const TrashMove::Places places = platform::linuxTrashPlaces(QDir::homePath());
        ASSERT_EQ(places.style, TrashMove::Places::Style::Freedesktop);
        ASSERT_EQ(places.home, (m_data + "/Trash").toStdString());
        // The lambda holds its own copy of the places, so a test that changes HOME later does not
        // move the trash.
        platform::current().setTrashPlaces([places] { return places; });
        m_trash = m_data + "/Trash";
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_oldData); }

    QTemporaryDir m_dir;
    QByteArray m_base;
    QByteArray m_data;
    QByteArray m_trash;
    QByteArray m_oldData;
};

TEST_F(TrashTest, ItemsGoToTheHomeTrashWithTheirRecordAndComeBackUnchanged)
{
    struct Case {
        const char* label;
        QByteArray name;
        bool folder;
        QByteArray encoded; // the name as Path= writes it
    };
    // In the third name the blank becomes %20, the percent sign %25 with the "c" after it
    // unchanged, and the two stray bytes %FF and %FE. The Chinese name takes three escapes per
    // character.
    const QList<Case> cases{
        {"plain file", "report.txt", false, "report.txt"},
        {"folder with contents", "Project", true, "Project"},
        {"name with blanks, percent and bytes that are not UTF-8", "a b%c\xff\xfe.bin", false, "a%20b%25c%FF%FE.bin"},
        {"Chinese name", "照片", false, "%E7%85%A7%E7%89%87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray location = m_base + "/chosen";
        const QByteArray item = location + "/sub/" + c.name;
        makeFolder(location + "/sub");
        if (c.folder) {
            makeFolder(item + "/inner");
            writeFile(item + "/inner/data", "inside");
        } else {
            writeFile(item, "content of " + c.name);
        }

        QString error;
        QByteArray trashedAs;
        ASSERT_EQ(FileRemoval::trash(location, item, &error, &trashedAs), FileRemoval::Result::Removed)
            << error.toStdString();
        EXPECT_FALSE(exists(item));
        EXPECT_EQ(trashedAs, m_trash + "/files/" + c.name);
        const QByteArray record = readAll(m_trash + "/info/" + c.name + ".trashinfo");
        // The full path contains the random name of the temporary folder, so the expected text is
        // built with percentEncode(). The check after it compares the end with the encoding
        // written out by hand, so a mistake inside percentEncode() cannot hide.
        EXPECT_EQ(recordWithoutDate(record),
                  "[Trash Info]\nPath=" + QByteArray::fromStdString(TrashMove::percentEncode(item.toStdString())) + "\n");
        EXPECT_TRUE(record.contains("/sub/" + c.encoded + "\n")) << record.toStdString();

        // Putting it back is one rename: the same bytes return.
        ASSERT_EQ(::rename(trashedAs.constData(), item.constData()), 0);
        // For a folder the inner file is read, which shows that the contents travelled with it.
        EXPECT_EQ(readAll(c.folder ? item + "/inner/data" : item), c.folder ? "inside" : "content of " + c.name);
        // The rename brought back only the item, so its record has to be deleted separately.
        ASSERT_EQ(::unlink((m_trash + "/info/" + c.name + ".trashinfo").constData()), 0);
        if (!c.folder) // the temporary folder's own cleanup cannot name bytes that are not UTF-8
            ASSERT_EQ(::unlink(item.constData()), 0);
    }
}

TEST_F(TrashTest, ANameClashTakesTheNextFreeNameForRecordAndItem)
{
    for (const char* folder : {"/one", "/two", "/three"}) {
        makeFolder(m_base + folder);
        // Each file holds the name of its folder, so the content tells later which one ended up
        // under which name.
        writeFile(m_base + folder + "/same.txt", QByteArray(folder));
    }
    // An entry of files/ without a record (left by someone else): never replaced.
    makeFolder(m_trash + "/files", 0700);
    makeFolder(m_trash + "/info", 0700);
    writeFile(m_trash + "/files/same.txt.2", "orphan");

    QList<QByteArray> trashed;
    for (const char* folder : {"/one", "/two", "/three"}) {
        QString error;
        QByteArray as;
        ASSERT_EQ(FileRemoval::trash(m_base + folder + "/same.txt", &error, &as), FileRemoval::Result::Removed)
            << error.toStdString();
        // Cuts off the trash path and the seven characters of "/files/", leaving the bare name.
        trashed.append(as.mid(m_trash.size() + 7));
    }
    // The first file finds "same.txt" free. The second finds it taken, reserves a record for ".2",
    // meets the orphan in files/, gives that up and takes ".3". The third passes all of these and
    // ends at ".4".
    EXPECT_EQ(trashed, (QList<QByteArray>{"same.txt", "same.txt.3", "same.txt.4"}));
    EXPECT_EQ(readAll(m_trash + "/files/same.txt"), "/one");
    EXPECT_EQ(readAll(m_trash + "/files/same.txt.2"), "orphan");
    EXPECT_EQ(readAll(m_trash + "/files/same.txt.3"), "/two");
    EXPECT_FALSE(exists(m_trash + "/info/same.txt.2.trashinfo")); // the reservation was taken back
    // The path is compared unescaped, which works as long as the temporary folder's path has no
    // characters that need escaping.
    EXPECT_TRUE(readAll(m_trash + "/info/same.txt.4.trashinfo").contains("Path=" + m_base + "/three/same.txt\n"));
}

TEST_F(TrashTest, LinksAreTrashedAsLinksAndNeverFollowedOnTheWay)
{
    const QByteArray outside = m_base + "/outside";
    makeFolder(outside);
    writeFile(outside + "/keep", "keep");
    makeFolder(m_base + "/chosen");
    ASSERT_EQ(::symlink(outside.constData(), (m_base + "/chosen/link").constData()), 0);

    // The chosen item is a link: the link goes, its target stays.
    QString error;
    QByteArray as;
    ASSERT_EQ(FileRemoval::trash(m_base + "/chosen", m_base + "/chosen/link", &error, &as),
              FileRemoval::Result::Removed)
        << error.toStdString();
    struct stat st;
    // lstat again: stat would follow the link and describe the outside folder instead.
    ASSERT_EQ(lstat(as.constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(readAll(outside + "/keep"), "keep");

    // A link on the way below the chosen folder: refused, nothing moved, no record left.
    ASSERT_EQ(::symlink(outside.constData(), (m_base + "/chosen/via").constData()), 0);
    // "via" is a link in the middle of the path, not the chosen item, so "keep" really lies
    // outside the chosen folder.
    EXPECT_EQ(FileRemoval::trash(m_base + "/chosen", m_base + "/chosen/via/keep", &error),
              FileRemoval::Result::Refused);
    EXPECT_EQ(readAll(outside + "/keep"), "keep");
    EXPECT_FALSE(exists(m_trash + "/info/keep.trashinfo"));
}

TEST_F(TrashTest, RefusedPathsAndMissingTrashesLeaveEverythingInPlace)
{
    makeFolder(m_base + "/home");
    writeFile(m_base + "/home/file", "x");
    makeFolder(m_data);
    const QByteArray oldHome = qgetenv("HOME");
    // Makes a temporary folder the home folder, so that its refusal can be tried without naming
    // the real one.
    qputenv("HOME", m_base + "/home");
    struct Case {
        const char* label;
        QByteArray path;
        FileRemoval::Result expected;
    };
    // The path with ".." leads to an existing file, so it is refused for its spelling and not
    // because it is missing.
    const QList<Case> cases{
        {"empty", "", FileRemoval::Result::Refused},
        {"root", "/", FileRemoval::Result::Refused},
        {"root spelled twice", "//", FileRemoval::Result::Refused},
        {"relative", "home/file", FileRemoval::Result::Refused},
        {"dot-dot inside", m_base + "/home/../home/file", FileRemoval::Result::Refused},
        {"the home folder", m_base + "/home", FileRemoval::Result::Refused},
        {"the data folder the trash lives in", m_data, FileRemoval::Result::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        QString error;
        EXPECT_EQ(FileRemoval::trash(c.path, &error), c.expected);
        // A refusal must also give a reason for the user to read.
        EXPECT_FALSE(error.isEmpty());
    }
    qputenv("HOME", oldHome);
    EXPECT_EQ(readAll(m_base + "/home/file"), "x");
    // The refusals come before any preparation: not even the trash's own folders were made. The
    // link planted further down relies on this, as its name must still be free.
    EXPECT_FALSE(exists(m_trash + "/files"));

    // Missing is nothing left to move.
    EXPECT_EQ(FileRemoval::trash(m_base + "/home/gone"), FileRemoval::Result::Removed);

    // A home trash that is a link is not used, and the item is not deleted instead.
    ASSERT_EQ(::symlink((m_base + "/home").constData(), m_trash.constData()), 0);
    QString error;
    // Failed, not Refused: the path itself is acceptable, but there is no usable trash to take it.
    EXPECT_EQ(FileRemoval::trash(m_base + "/home/file", &error), FileRemoval::Result::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("cannot move to the trash"))) << error.toStdString();
    EXPECT_EQ(readAll(m_base + "/home/file"), "x");

    // A platform without a trash says so.
    platform::current().setTrashPlaces({});
    // The empty function set above means that the platform offers no trash. The item must stay
    // here as well, since deleting it would turn a recoverable action into a final one.
    EXPECT_EQ(FileRemoval::trash(m_base + "/home/file", &error), FileRemoval::Result::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("no trash"))) << error.toStdString();
    EXPECT_EQ(readAll(m_base + "/home/file"), "x");
}

TEST_F(TrashTest, TheFolderLayoutTakesItemsWithoutRecords)
{
    // Calls TrashMove::move directly with places of its own, so the fixture's freedesktop trash
    // plays no part.
    TrashMove::Places places;
    places.style = TrashMove::Places::Style::Folder;
    places.home = (m_base + "/Users/tester/.Trash").toStdString();
    places.uid = getuid();
    makeFolder(m_base + "/Users/tester/Documents");
    for (int i = 0; i < 2; ++i) {
        // The content is the round number, so "note.2" must hold "1" and the first file keeps its
        // name.
        writeFile(m_base + "/Users/tester/Documents/note", QByteArray::number(i));
        const TrashMove::Outcome out = TrashMove::move((m_base + "/Users/tester/Documents/note").toStdString(), places);
        ASSERT_EQ(out.result, TrashMove::Result::Moved) << out.error;
        EXPECT_EQ(out.name, i == 0 ? "note" : "note.2");
        EXPECT_TRUE(out.infoPath.empty());
    }
    EXPECT_EQ(readAll(m_base + "/Users/tester/.Trash/note.2"), "1");
    // Hidden entries are listed too, so a record or helper file left in the folder would raise the
    // count above two.
    EXPECT_EQ(QDir(QFile::decodeName(m_base + "/Users/tester/.Trash")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                                               QDir::Hidden).size(),
              2);
}

// A second file system: its own trash, never a copy to the home trash.
class VolumeTrashTest : public TrashTest {
protected:
    void SetUp() override
    {
        // Comes first because m_base is set there.
        TrashTest::SetUp();
        // A skip in SetUp leaves out the test body, but TearDown still runs. That is why m_mounted
        // records whether there is anything to unmount.
        if (geteuid() != 0)
            GTEST_SKIP() << "mounting a small tmpfs needs root";
        m_volume = m_base + "/volume";
        makeFolder(m_volume);
        if (mount("tmpfs", m_volume.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        m_mounted = true;
        makeFolder(m_volume + "/docs");
        writeFile(m_volume + "/docs/a file", "on the volume");
    }
    void TearDown() override
    {
        if (m_mounted) {
            // Has to happen before m_dir is destroyed, as a mounted folder cannot be removed.
            // MNT_DETACH takes the volume out of the tree even if something still has a file open
            // on it.
            EXPECT_EQ(umount2(m_volume.constData(), MNT_DETACH), 0) << std::strerror(errno);
        }
        TrashTest::TearDown();
    }

    FileRemoval::Result trashIt(QString* error, QByteArray* as)
    {
        return FileRemoval::trash(m_volume + "/docs/a file", error, as);
    }

    QByteArray m_volume;
    bool m_mounted = false;
};

TEST_F(VolumeTrashTest, TheVolumesOwnTrashTakesTheItemWithAPathRelativeToItsTop)
{
    const QByteArray uid = QByteArray::number(getuid());
    struct Case {
        const char* label;
        std::function<void()> prepare;
        QByteArray trash; // below the volume; empty: not moved
    };
    // The order matters, since each case builds on what the earlier ones left on the volume: the
    // first leaves .Trash-$uid, the second adds a .Trash without the sticky bit, the third sets
    // that bit, and the fourth moves both aside and puts links in their place.
    const QList<Case> cases{
        {"no .Trash: .Trash-$uid is made", [] {}, "/.Trash-" + uid},
        {".Trash without the sticky bit is ignored",
         [this] { makeFolder(m_volume + "/.Trash", 0777); }, "/.Trash-" + uid},
        {"a sticky .Trash takes it in its $uid folder",
         [this] { ASSERT_EQ(chmod((m_volume + "/.Trash").constData(), 01777), 0); }, "/.Trash/" + uid},
        {"a sticky .Trash whose $uid folder is a link, and a .Trash-$uid that is a link: not moved",
         [this, uid] {
             // The real folders are renamed, not deleted, which frees both names for the links.
             ASSERT_EQ(::rename((m_volume + "/.Trash").constData(), (m_volume + "/old-shared").constData()), 0);
             ASSERT_EQ(::rename((m_volume + "/.Trash-" + uid).constData(), (m_volume + "/old-own").constData()), 0);
             makeFolder(m_volume + "/.Trash", 01777);
             ASSERT_EQ(::symlink("/tmp", (m_volume + "/.Trash/" + uid).constData()), 0);
             ASSERT_EQ(::symlink("/tmp", (m_volume + "/.Trash-" + uid).constData()), 0);
         },
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.prepare();
        // The round before moved the file away, so it is written anew.
        writeFile(m_volume + "/docs/a file", "on the volume");
        QString error;
        QByteArray as;
        if (c.trash.isEmpty()) {
            // With both candidates being links, following either would carry the item off to /tmp.
            // Copying to the home trash is no way out either, so the move fails and the file
            // stays.
            EXPECT_EQ(trashIt(&error, &as), FileRemoval::Result::Failed);
            EXPECT_TRUE(error.contains(QStringLiteral("cannot move to the trash"))) << error.toStdString();
            EXPECT_EQ(readAll(m_volume + "/docs/a file"), "on the volume");
            continue;
        }
        ASSERT_EQ(trashIt(&error, &as), FileRemoval::Result::Removed) << error.toStdString();
        EXPECT_FALSE(exists(m_volume + "/docs/a file"));
        EXPECT_EQ(as, m_volume + c.trash + "/files/a file");
        EXPECT_EQ(readAll(as), "on the volume");
        // On a volume the path is relative to its top, "docs/a%20file" with no leading slash, so
        // the record still holds if the volume is mounted elsewhere.
        EXPECT_EQ(recordWithoutDate(readAll(m_volume + c.trash + "/info/a file.trashinfo")),
                  "[Trash Info]\nPath=docs/a%20file\n");
        struct stat st;
        ASSERT_EQ(lstat((m_volume + c.trash).constData(), &st), 0);
        // The per-user folder must be closed to others, even inside a .Trash that everyone may
        // write to.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // Item and record are both deleted so that the next round finds the name free; otherwise a
        // case using the same trash would get a numbered name.
        ASSERT_EQ(::unlink(as.constData()), 0);
        ASSERT_EQ(::unlink((m_volume + c.trash + "/info/a file.trashinfo").constData()), 0);
    }
    EXPECT_FALSE(exists(m_trash + "/files")); // the home trash was never used
}

} // namespace

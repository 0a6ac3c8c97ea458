// The shredder end to end with the real srm: a stop in the middle of a file, names that are not
// text, the command line, and the blocks of a real file system read back after the erase.

#include "tools/shredder/RemoveFileAndFolder.h"

#include "base/Log.h"
#include "platform/SafeTree.h"
#include "tests/shredder/ShredFixtures.h"
#include "tests/support/FakeFileSystems.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ShredFixtures::exists;
using ShredFixtures::writeBytes;

// Keeps what the engine tells its delegate, so tests can wait for the end and then look at the
// whole course of the run.
struct Waiter : RemoveFileAndFolderDelegate {
    struct Pass {
        int pass, passes;
        quint64 done, total;
    };
    // Stays unset until the engine reports the end, which keeps "not finished" apart from
    // "finished with an empty list".
    std::optional<FileObjList> end;
    int fails = 0;
    QList<Pass> passes;
    void erasePassProgress(int pass, int passCount, quint64 done, quint64 total) override
    {
        passes.append({pass, passCount, done, total});
    }
    void haveFailEraser() override { ++fails; }
    void removeObjEnd(const FileObjList& processed) override { end = processed; }
};

// A file that cannot be opened reads as empty, so callers compare the size or the content before
// they conclude that something is absent from it.
QByteArray readAll(const QByteArray& path)
{
    QFile f(QFile::decodeName(path));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ShredWithSrm : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_tmp = QFile::encodeName(m_dir.path());
        m_installed = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
        // Has to follow installPlatform, as it changes the platform that is current at that
        // moment.
        platform::current().setFileSystems(std::make_unique<FakeFileSystems>());
        m_installed.defaults->values.insert("EraserTimes", 1);
    }

    // Starts the engine and keeps the event loop turning for up to 120 seconds until the delegate
    // hears the end; poll runs on each round before that check. A timeout fails the test and gives
    // an empty list. Nothing clears m_waiter.end, so a second call in the same test would return
    // the first result at once.
    FileObjList run(const FileObjList& records, const std::function<void()>& poll = {})
    {
        m_engine.setDelegate(&m_waiter);
        m_engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (poll)
                    poll();
                return m_waiter.end.has_value();
            },
            120000));
        return m_waiter.end.value_or(FileObjList{});
    }

    // Declared first and so destroyed last, after the engine that works on files inside it.
    QTemporaryDir m_dir;
    QByteArray m_tmp;
    fake::Installed m_installed{};
    Waiter m_waiter;
    // Comes after m_waiter so that it is destroyed before the delegate it points to.
    RemoveFileAndFolder m_engine;
};

TEST_F(ShredWithSrm, StoppedByTermSrmLeavesTheFileOverwrittenOnceAndTheRunSaysFailed)
{
    // srm's output goes to a pipe that is full: after its first pass it waits, writing the
    // pass's line, until the test has sent the stop and drains the pipe.
    const QByteArray fifo = m_tmp + "/out";
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    // Opening for both reading and writing does not wait for a partner and keeps a reader present,
    // so srm's side can open the pipe and write to it. O_NONBLOCK applies to this descriptor only:
    // it lets the filling and draining loops end, while srm still blocks on a full pipe.
    const int pipeFd = ::open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipeFd, 0);
    const QByteArray page(4096, '.');
    while (::write(pipeFd, page.constData(), size_t(page.size())) > 0) {
    }
    // Single bytes take up any room too small for a whole page, so that srm cannot slip a line in.
    while (::write(pipeFd, ".", 1) > 0) {
    }
    const QString resources = m_dir.filePath(QStringLiteral("Resources"));
    // exec puts srm in the place of the shell under the same process id, so a signal sent to the
    // started process reaches srm itself.
    TestEnv::writeScript(resources, QStringLiteral("srm"),
                         "exec '" BRINDLE_RESOURCE_DIR "/srm' \"$@\" > '" + fifo + "' 2>&1\n");
    // Replaces the platform from SetUp with one that finds the wrapper script, so the file systems
    // and the default must be set again on the new one.
    m_installed = fake::installPlatform(resources);
    platform::current().setFileSystems(std::make_unique<FakeFileSystems>());
    m_installed.defaults->values.insert("EraserTimes", 1); // a random pass, then zeros

    // 14 bytes repeated 65,536 times, 917,504 bytes in all.
    const QByteArray original = QByteArray("ORIGINAL-DATA-").repeated(1 << 16);
    const QByteArray file = m_tmp + "/big.bin";
    ASSERT_TRUE(writeBytes(file, original));
    const FileObjList records = {FileObj::fileObjWithBytes(file)};

    bool stopped = false;
    char drain[65536];
    const FileObjList done = run(records, [&] {
        if (!stopped) {
            // The first pass has reached the file's end: srm is past it.
            const QByteArray now = readAll(file);
            // The size test rules out a failed read, which would come back empty. A changed tail
            // means that the first pass has got to the end of the file. Despite its name,
            // isCancel() is called here for its effect: it asks the engine to stop.
            if (now.size() == original.size() && now.right(64) != original.right(64)) {
                m_engine.isCancel();
                stopped = true;
            }
            // Leaves the pipe full in the round that sends the stop as well, so draining starts
            // only on a later round, when the request has already been made.
            return;
        }
        while (::read(pipeFd, drain, sizeof drain) > 0) {
        }
    });
    ::close(pipeFd);

    // The file is still there, overwritten by the first pass only (no original bytes, not zeros).
    ASSERT_TRUE(stopped);
    const QByteArray left = readAll(file);
    // Must hold before the next checks, since an empty read would contain no original bytes
    // either.
    ASSERT_EQ(left.size(), original.size());
    EXPECT_FALSE(left.contains("ORIGINAL-DATA-"));
    EXPECT_NE(left, QByteArray(left.size(), '\0'));
    ASSERT_EQ(done.size(), 1);
    // The engine marks the object it worked on with "Fail"; checkErased then turns that into the
    // final state "Failed" for the chosen record.
    EXPECT_EQ(done.first()->failStr, "Fail");
    EXPECT_EQ(m_waiter.fails, 1);
    EXPECT_EQ(RemoveFileAndFolder::checkErased(records, done).first()->failStr, "Failed");
}

TEST_F(ShredWithSrm, TheOwnerHearsThePassAndTheBytesOfTheFileSrmIsOverwriting)
{
    const quint64 size = 9'000'000; // three blocks per pass
    const QByteArray file = m_tmp + "/big.bin";
    ASSERT_TRUE(writeBytes(file, QByteArray(qsizetype(size), 'b')));
    const FileObjList records = {FileObj::fileObjWithBytes(file)};
    const FileObjList done = run(records);
    EXPECT_EQ(RemoveFileAndFolder::checkErased(records, done).first()->failStr, "Erased");

    // One random pass and the zeros: each pass from its start to the whole file, in order.
    ASSERT_FALSE(m_waiter.passes.isEmpty());
    int lastPass = 0;
    quint64 lastDone = 0;
    QList<int> finished;
    for (const Waiter::Pass& p : std::as_const(m_waiter.passes)) {
        EXPECT_EQ(p.passes, 2);
        EXPECT_EQ(p.total, size);
        // Pass numbers may not go back, and within one pass neither may the byte count. When the
        // pass number rises the count starts again, so (1, 9000000) followed by (2, 0) is in order
        // and lastDone is not compared.
        ASSERT_GE(p.pass, lastPass);
        if (p.pass == lastPass) {
            EXPECT_GE(p.done, lastDone);
        }
        lastPass = p.pass;
        lastDone = p.done;
        if (p.done == p.total)
            finished.append(p.pass);
    }
    // A pass is added whenever a report reaches the total, so this also fails if a pass announces
    // its completion twice or not at all.
    EXPECT_EQ(finished, (QList<int>{1, 2}));
}

TEST_F(ShredWithSrm, AChosenNameThatIsNotTextErasesThatFileAndNoSiblingThatLooksAlike)
{
    // 0xff and 0xfe can't occur in UTF-8 and decode to the replacement character U+FFFD, whose own
    // encoding is ef bf bd. All three names thus become the same text.
    const QByteArray chosen = m_tmp + "/n\xff";
    const QByteArray lookAlikes[] = {m_tmp + "/n\xef\xbf\xbd", m_tmp + "/n\xfe"};
    ASSERT_TRUE(writeBytes(chosen, "chosen secret"));
    for (const QByteArray& other : lookAlikes)
        ASSERT_TRUE(writeBytes(other, "keep me"));

    // As text the three names look alike: the text cannot choose, and says so.
    EXPECT_EQ(FileObj::fileObjWithPath(QFile::decodeName(chosen)), nullptr);
    // Carries the exact bytes of the name, the only way to pick one of the three.
    const FileObjList records = {FileObj::fileObjWithBytes(chosen)};
    const FileObjList done = run(records);
    EXPECT_FALSE(exists(chosen));
    for (const QByteArray& other : lookAlikes)
        EXPECT_EQ(readAll(other), "keep me");
    EXPECT_EQ(RemoveFileAndFolder::checkErased(records, done).first()->failStr, "Erased");

    // With one name that shows so, the text finds its exact bytes.
    QFile::remove(QFile::decodeName(lookAlikes[0]));
    // The sibling removed just above has a name that is valid UTF-8, so its text form leads back
    // to it alone. With the chosen file erased too, only the 0xfe name still matches this text.
    const FileObjPtr found = FileObj::fileObjWithPath(QFile::decodeName(lookAlikes[1]));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->path, lookAlikes[1]);
}

// The command line: final states, exit status and the level's flag.
TEST(ShredCommand, PrintsEachPathsFinalStateAndSucceedsOnlyWhenAllWereErased)
{
    QTemporaryDir dir;
    const QString resources = dir.filePath(QStringLiteral("Resources"));
    const QString flags = dir.filePath(QStringLiteral("flags"));
    // Each start of the wrapper appends its first argument, the flags, as one line and then
    // becomes the real srm, so the file shows how often srm ran and with which flags.
    TestEnv::writeScript(resources, QStringLiteral("srm"),
                         "echo \"$1\" >> '" + QFile::encodeName(flags) +
                             "'\nexec '" BRINDLE_RESOURCE_DIR "/srm' \"$@\"\n");
    const QString plain = TestEnv::writeFile(dir.filePath("plain.txt"), "secret");
    const QString folder = dir.filePath("folder");
    TestEnv::writeFile(folder + "/inside.txt", "secret");
    const QString link = dir.filePath("link");
    ASSERT_TRUE(TestEnv::symlink(folder, link));
    const QString shared = TestEnv::writeFile(dir.filePath("shared.txt"), "secret");
    // A second name for the same data that is never passed to the command, so shared.txt can lose
    // its name but not its content.
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(),
                     QFile::encodeName(dir.filePath("outside-name")).constData()),
              0);

    // Runs the built program with its resource folder pointed at the wrapper. A crash gives -1,
    // which none of the expected statuses 0, 1 and 2 can match.
    auto brindle = [&](const QStringList& args, QByteArray* out) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRINDLE_RESOURCE_DIR"), resources);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(BRINDLE_BINARY_DIR "/brindle"), QStringList{QStringLiteral("shred")} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        *out = p.readAllStandardOutput();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    QByteArray out;
    EXPECT_EQ(brindle({QStringLiteral("--level"), QStringLiteral("4"), plain, folder}, &out), 0);
    EXPECT_EQ(out, "Erased\t" + QFile::encodeName(plain) + "\nErased\t" + QFile::encodeName(folder) + "\n");
    QFile f(flags);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Two lines for two paths: srm is started once per path, with the flags of level 4 each time.
    EXPECT_EQ(f.readAll(), "-fEvrz\n-fEvrz\n");

    // The first command erased the folder, so it is filled again to give the link a target whose
    // loss would show.
    TestEnv::writeFile(folder + "/inside.txt", "secret");
    // Both names go, yet the status is 1 because data behind each of them remains.
    EXPECT_EQ(brindle({link, shared}, &out), 1);
    EXPECT_EQ(out, "Only the link was removed\t" + QFile::encodeName(link) +
                       "\nOnly this name was removed: other names use its data\t" +
                       QFile::encodeName(shared) + "\n");
    EXPECT_TRUE(QFileInfo::exists(folder + "/inside.txt"));

    EXPECT_EQ(brindle({QStringLiteral("--level"), QStringLiteral("8"), plain}, &out), 2);
    EXPECT_EQ(brindle({}, &out), 2);
}

// Reads the blocks of a small ext4 image after the erase: what was reported erased has left no
// trace, and data reported kept by another name is still there.
class Ext4Image : public ::testing::Test {
protected:
    // A skip in here also skips the test body, but TearDown still runs; m_mounted is then still
    // false and unmount() does nothing.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting an image needs root";
        ASSERT_TRUE(m_dir.isValid());
        m_image = m_dir.filePath(QStringLiteral("disk.img"));
        m_mount = m_dir.filePath(QStringLiteral("mnt"));
        QDir().mkpath(m_mount);
        QFile img(m_image);
        ASSERT_TRUE(img.open(QIODevice::WriteOnly));
        ASSERT_TRUE(img.resize(32 << 20));
        img.close();
        // The mount is tried only after mkfs succeeded. A tool that is not installed gives -1 from
        // run(), so it leads to the skip as well.
        if (run({"mkfs.ext4", "-q", "-F", m_image}) != 0 ||
            run({"mount", "-o", "loop", m_image, m_mount}) != 0)
            GTEST_SKIP() << "no ext4 or loop devices here";
        m_mounted = true;
    }
    void TearDown() override { unmount(); }

    // May be called twice: the test unmounts before it reads the image and TearDown calls it
    // again. The mount has to be gone before m_dir deletes the folder that holds it.
    void unmount()
    {
        if (m_mounted)
            run({"umount", m_mount});
        m_mounted = false;
    }
    // A command that cannot start, runs over a minute or crashes gives -1, so callers need only
    // compare with 0.
    static int run(const QStringList& command)
    {
        QProcess p;
        p.start(command.first(), command.mid(1));
        if (!p.waitForFinished(60000))
            return -1;
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    QTemporaryDir m_dir;
    QString m_image, m_mount;
    bool m_mounted = false;
};

TEST_F(Ext4Image, WhatWasReportedErasedIsGoneFromTheDisk)
{
    fake::Installed installed = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
    platform::current().setFileSystems(std::make_unique<FakeFileSystems>());
    installed.defaults->values.insert("EraserTimes", 1);
    // Each repeat is 18 bytes long, so 20,000 of them make 360,000 bytes, and one surviving repeat
    // is enough for the search at the end to find it.
    auto pattern = [](char which) {
        return QByteArray("BRINDLE-PATTERN-") + which + '-';
    };
    const QString a = TestEnv::writeFile(m_mount + "/a.bin", pattern('A').repeated(20000));
    const QString folder = m_mount + "/folder";
    TestEnv::writeFile(folder + "/b.bin", pattern('B').repeated(20000));
    TestEnv::writeFile(folder + "/deeper/c.bin", pattern('C').repeated(300));
    const QString shared = TestEnv::writeFile(m_mount + "/shared.bin", pattern('S').repeated(20000));
    QDir().mkpath(m_mount + "/keep");
    // The second name lies in a folder that is not erased. The sync after it puts the patterns on
    // the image before the erase; otherwise they might never have reached the disk, and their
    // absence would prove nothing.
    ASSERT_EQ(
        ::link(QFile::encodeName(shared).constData(), QFile::encodeName(m_mount + "/keep/name").constData()),
        0);
    ::sync();

    Waiter waiter;
    RemoveFileAndFolder engine;
    engine.setDelegate(&waiter);
    const FileObjList records = {FileObj::fileObjWithPath(a), FileObj::fileObjWithPath(folder),
                                 FileObj::fileObjWithPath(shared)};
    engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiter.end.has_value(); }, 120000));
    QStringList states;
    for (const FileObjPtr& r : RemoveFileAndFolder::checkErased(records, *waiter.end))
        states << r->failStr;
    // The states are compared by position, so they must come back in the order of records.
    EXPECT_EQ(states,
              (QStringList{"Erased", "Erased", "Only this name was removed: other names use its data"}));

    // Unmounting writes what is still cached to the image, so the file read next shows the final
    // state of the disk.
    unmount();
    QFile img(m_image);
    ASSERT_TRUE(img.open(QIODevice::ReadOnly));
    const QByteArray disk = img.readAll();
    EXPECT_FALSE(disk.contains(pattern('A')));
    EXPECT_FALSE(disk.contains(pattern('B')));
    EXPECT_FALSE(disk.contains(pattern('C')));
    // Also proves the search itself: if the patterns could not be found in the image at all, this
    // check would fail while the three above passed.
    EXPECT_TRUE(disk.contains(pattern('S'))) << "the data another name keeps was not touched";
}

} // namespace

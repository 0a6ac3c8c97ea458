// The erase engine driven by a fake srm that records its arguments (the name, resolved in the
// working folder the engine gives it) and removes the file.

#include "tools/shredder/RemoveFileAndFolder.h"

#include "base/Log.h"
#include "tests/support/FakeFileSystems.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/shredder/EraseLevel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Runs RemoveFileAndFolder on real files in a temporary folder and compares its reports, the
// result of each entry and the srm calls. Paths become FileObj records, eraseListFor turns the
// records into a work list, and benginToTraskWithArr works through it while the event loop runs.
// The recorder collects the delegate calls, and the arrival of its end list marks the run as over.
// checkErased then sums up the processed entries into one result per chosen record. The last test
// swaps the scripted srm for the real one.
struct Recorder : RemoveFileAndFolderDelegate {
    QList<QPair<float, QString>> progress;
    int fails = 0;
    // Optional, so that a run which ended with an empty list can be told from one that has not
    // ended.
    std::optional<FileObjList> end;
    std::function<void()> onProgress;

    void removeProgress(float percent, const QString& path) override
    {
        // Appended before the hook is called, so a hook that looks at progress.size() already
        // counts the current entry.
        progress.append({percent, path});
        if (onProgress)
            onProgress();
    }
    void haveFailEraser() override { ++fails; }
    void removeObjEnd(const FileObjList& processed) override { end = processed; }
};

class EraseEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_resources = m_dir.filePath(QStringLiteral("Resources"));
        m_files = m_dir.filePath(QStringLiteral("files"));
        QDir().mkpath(m_resources);
        QDir().mkpath(m_files);
        m_platform = fake::installPlatform(m_resources);
        auto fs = std::make_unique<FakeFileSystems>();
        // Taken before the move empties fs; the platform owns the object afterwards.
        m_fs = fs.get();
        platform::current().setFileSystems(std::move(fs));
        // Records "flag path" and removes the item; a name with "block" in it waits to be stopped,
        // one with "stuck" is left in place with a failure status.
        writeSrm("case \"$3\" in *block*) exec sleep 60;; *stuck*) echo cannot erase >&2; exit 1;; esac\n"
                 "rm -f -- \"$3\"\n");
    }

    void writeSrm(const QByteArray& body)
    {
        // The engine passes a name relative to the working folder, so the script joins it to pwd
        // -P, which gives the full path with links resolved. The line is logged before the body
        // runs, so calls that block or fail are recorded as well.
        TestEnv::writeScript(m_resources, QStringLiteral("srm"),
                             "printf '%s %s/%s\\n' \"$1\" \"$(pwd -P)\" \"$3\" >> '" +
                                 QFile::encodeName(srmLog()) + "'\n" + body);
    }
    QString srmLog() const { return m_dir.filePath(QStringLiteral("srm.log")); }
    // One "flag path" string per call, in the order the calls started. No log yet means no calls.
    QStringList srmCalls() const
    {
        QFile f(srmLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString file(const QString& name, qint64 size = 2048)
    {
        return TestEnv::writeSizedFile(m_files + "/" + name, size);
    }
    static FileObjList records(const QStringList& paths)
    {
        FileObjList list;
        for (const QString& p : paths)
            list << FileObj::fileObjWithPath(p);
        return list;
    }
    // Runs the engine over the erase list of the records to its end.
    FileObjList erase(const FileObjList& recordsToErase)
    {
        m_engine.setDelegate(&m_recorder);
        // Only starts the run; the entries are processed while the wait below keeps the event loop
        // going.
        m_engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(recordsToErase));
        EXPECT_TRUE(QTest::qWaitFor([&] { return m_recorder.end.has_value(); }, 60000));
        // After a timeout end is still empty. Falling back to an empty list lets the caller's
        // comparison fail normally instead of reading a missing value.
        return m_recorder.end.value_or(FileObjList{});
    }
    static QStringList urls(const FileObjList& list)
    {
        QStringList out;
        for (const FileObjPtr& o : list)
            out << o->displayPath();
        return out;
    }
    static QStringList results(const FileObjList& list)
    {
        QStringList out;
        for (const FileObjPtr& o : list)
            out << o->failStr;
        return out;
    }

    QTemporaryDir m_dir;
    QString m_resources, m_files;
    fake::Installed m_platform{};
    FakeFileSystems* m_fs = nullptr;
    // Declared before m_engine, so the engine is destroyed first and its delegate pointer never
    // outlives the recorder.
    Recorder m_recorder;
    RemoveFileAndFolder m_engine;
};

TEST_F(EraseEngine, ASingleFileReportsThirtyThenTheEnd)
{
    const QString f = file("one.txt");
    // The capture has to exist before the run, since it is searched for a line logged during it.
    Log::Capture log;
    const FileObjList done = erase(records({f}));
    // A list with a single entry reports 30; computed from its position, as for longer lists, it
    // would be 0.
    EXPECT_EQ(m_recorder.progress, (QList<QPair<float, QString>>{{30.0f, f}}));
    EXPECT_EQ(srmCalls(), QStringList{"-fsvrz " + f});
    EXPECT_EQ(results(done), QStringList{"Success"});
    EXPECT_EQ(m_recorder.fails, 0);
    EXPECT_FALSE(QFileInfo::exists(f));
    EXPECT_TRUE(log.contains("-------::" + f));
}

// Only 3, 7 and 35 have flags of their own. A missing value, zero, a negative number and counts
// such as 2 or 5 all fall back to the flag for one pass.
TEST_F(EraseEngine, TheFlagFollowsTheStoredPassCountAlone)
{
    struct Case {
        QVariant times;
        const char* flag;
    };
    const QList<Case> cases = {
        {QVariant(), "-fsvrz"}, {0, "-fsvrz"}, {-4, "-fsvrz"}, {1, "-fsvrz"}, {2, "-fsvrz"},
        {3, "-fEvrz"},          {7, "-fmvrz"}, {35, "-fvrz"},  {5, "-fsvrz"},
    };
    for (const Case& c : cases) {
        // An invalid QVariant stands for a setting that was never stored, so the key is removed,
        // not set to an empty value.
        if (c.times.isValid())
            m_platform.defaults->values.insert("EraserTimes", c.times);
        else
            m_platform.defaults->values.remove("EraserTimes");
        QFile::remove(srmLog());
        // One fixture serves all the cases. An end list left from the previous case would satisfy
        // the wait at once, before srm has run, and an old log would add a second line to the
        // comparison.
        m_recorder.end.reset();
        // Written anew in each round, because the round before erased it.
        const QString f = file("f.txt");
        erase(records({f}));
        EXPECT_EQ(srmCalls(), QStringList{QString::fromLatin1(c.flag) + " " + f}) << c.times.toInt();
    }
}

TEST_F(EraseEngine, EachLevelStoresItsPassCountAndTag)
{
    const QList<QPair<int, QString>> expected = {{0, "-fsvrz"}, {1, "-fsvrz"}, {2, "-fsvrz"}, {3, "-fsvrz"},
                                                 {4, "-fEvrz"}, {5, "-fEvrz"}, {6, "-fmvrz"}, {7, "-fvrz"}};
    for (const auto& [tag, flag] : expected) {
        // Goes the whole way round: store writes the tag and its pass count, getEraserTimes reads
        // the count back, and that count picks the flag. Tag 6, for example, stores 7 passes and
        // gives -fmvrz.
        EraseLevel::store(tag);
        EXPECT_EQ(m_platform.defaults->values.value("EraserTimesTag").toInt(), tag);
        EXPECT_EQ(EraseLevel::flagForPassCount(RemoveFileAndFolder::getEraserTimes()), flag) << tag;
        EXPECT_TRUE(
            EraseLevel::label(tag).contains(QStringLiteral("(%1次)").arg(EraseLevel::passCount(tag))));
    }
    // Eight levels were stored, with one sync each.
    EXPECT_EQ(m_platform.defaults->syncCount, 8);
    EXPECT_EQ(EraseLevel::label(3), QStringLiteral("Peter Gutmann's algorithm 2 (2次)"));
    // A tag outside the levels gets the label of level 0.
    EXPECT_EQ(EraseLevel::label(9), EraseLevel::label(0));
}

TEST_F(EraseEngine, AFolderIsErasedFileByFileThenRemoved)
{
    const QString folder = m_files + "/folder";
    const QString a = file("folder/a.txt"), b = file("folder/b.txt");
    const FileObjList done = erase(records({folder}));
    // The files in the folder's own listing order, then the folder.
    const QStringList order = urls(done);
    ASSERT_EQ(order.size(), 3);
    // The two files are compared as a set because either may come first. The folder must come
    // last, since it can be removed only once it is empty.
    EXPECT_EQ(QSet<QString>(order.begin(), order.begin() + 2), (QSet<QString>{a, b}));
    EXPECT_EQ(order[2], folder);
    EXPECT_EQ(results(done), (QStringList{"Success", "Success", "Success"}));
    EXPECT_EQ(srmCalls(), (QStringList{"-fsvrz " + order[0], "-fsvrz " + order[1]}));
    // Each report is the entry's index times 100 over the count, without the fraction: 0, 33 and
    // 66 for three entries. It comes before the entry is worked on, so 100 is never reported.
    EXPECT_EQ(m_recorder.progress,
              (QList<QPair<float, QString>>{{0, order[0]}, {33, order[1]}, {66, folder}}));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Three processed entries are summed up into one result, because only the folder was chosen.
    const FileObjList checked = RemoveFileAndFolder::checkErased(records({folder}), done);
    EXPECT_EQ(results(checked), QStringList{"Erased"});
}

TEST_F(EraseEngine, BundlesAndEmptyFilesAreRemovedWithoutSrm)
{
    const QString bundle = m_files + "/Big.app";
    // Although the bundle holds a file of 100000 bytes, it stays one entry and is removed whole,
    // so its content does not show up in the processed list or the srm log.
    file("Big.app/Contents/MacOS/Big", 100000);
    const QString empty = file("empty.txt", 0);
    Log::Capture log;
    const FileObjList done = erase(records({bundle, empty}));
    EXPECT_EQ(urls(done), (QStringList{bundle, empty}));
    EXPECT_EQ(results(done), (QStringList{"Success", "Success"}));
    EXPECT_TRUE(srmCalls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bundle));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_TRUE(log.contains("rm file sec " + empty));
}

TEST_F(EraseEngine, LinksAreRemovedAsLinksAndAListedLinkSaysSo)
{
    const QString outside = file("outside/keep.txt");
    const QString folder = m_files + "/folder";
    // Following this link would lead to keep.txt outside the chosen folder. Its survival shows
    // that the walk stops at links.
    ASSERT_TRUE(TestEnv::symlink(m_files + "/outside", folder + "/to-folder"));
    ASSERT_TRUE(TestEnv::symlink(outside, folder + "/to-file"));
    const QString listedLink = m_files + "/listed-link";
    ASSERT_TRUE(TestEnv::symlink(m_files + "/outside", listedLink));
    const FileObjList chosen = records({folder, listedLink});
    EXPECT_EQ(chosen[1]->type, QString()) << "a link to a folder is listed as a link, not a folder";
    const FileObjList done = erase(chosen);
    const QStringList order = urls(done);
    // Exactly four paths may appear: the two links inside, the folder and the listed link. Any
    // path under "outside" would mean that a link was followed.
    EXPECT_EQ(QSet<QString>(order.begin(), order.end()),
              (QSet<QString>{folder + "/to-file", folder + "/to-folder", folder, listedLink}));
    EXPECT_EQ(results(done), (QStringList{"Success", "Success", "Success", "Success"}));
    // A link is removed directly, so no srm call may appear, even for the link that points to a
    // file with data.
    EXPECT_TRUE(srmCalls().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // The folder's contents were erased; of the listed link only the link went, its folder's data
    // is untouched.
    EXPECT_EQ(results(RemoveFileAndFolder::checkErased(chosen, done)),
              (QStringList{"Erased", "Only the link was removed"}));
}

TEST_F(EraseEngine, TheImmutableFlagIsClearedThroughTheItemBeforeSrmStarts)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "setting the immutable flag needs root";
    const QString f = file("locked.txt");
    const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    // The existing flags are read first and the immutable bit is added to them, so the others are
    // kept. If the read fails, && ends the expression and nothing is written. The comma operator
    // places the change between the two calls.
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags |= FS_IMMUTABLE_FL, ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
    ::close(fd);
    // Not all file systems support the flag, so this is a reason to skip and not a failure of the
    // engine.
    if (!set)
        GTEST_SKIP() << "the temporary folder's file system has no immutable flag";
    // The fake srm's rm cannot remove an immutable file.
    const FileObjList done = erase(records({f}));
    EXPECT_EQ(results(done), QStringList{"Success"});
    EXPECT_FALSE(QFileInfo::exists(f));
}

// Mixes success and failure in one run to show that a failed entry does not stop the ones after
// it. The sum-up is separate from the entry results: vanished has a failed entry but, with nothing
// left at its path, counts as erased.
TEST_F(EraseEngine, FailuresAreReportedNotSkipped)
{
    // srm cannot erase the item inside, and the folder around it is then not empty.
    const QString stuck = file("folder/stuck.txt");
    const QString erased = file("folder/erased.txt");
    const QString ok = file("ok.txt");
    // An empty item that cannot be removed (gone by its turn) is a failure too.
    const QString vanished = file("vanished.txt", 0);
    const FileObjList list = records({m_files + "/folder", ok, vanished});
    // Deleted after its record was made, so the list still holds it and the failure happens at its
    // turn in the run.
    QFile::remove(vanished);
    Log::Capture log;
    const FileObjList done = erase(list);
    // Keyed by path, because the order of the two files inside the folder is not fixed.
    QMap<QString, QString> byPath;
    for (const FileObjPtr& o : done)
        byPath.insert(o->displayPath(), o->failStr);
    EXPECT_EQ(byPath, (QMap<QString, QString>{{stuck, "Fail"},
                                              {erased, "Success"},
                                              {m_files + "/folder", "Fail"},
                                              {ok, "Success"},
                                              {vanished, "Fail"}}));
    // The stuck file, the folder that still contains it, and the vanished file.
    EXPECT_EQ(m_recorder.fails, 3);
    EXPECT_TRUE(QFileInfo::exists(stuck));
    EXPECT_TRUE(log.contains("rm file fail " + vanished));
    // Partly erased is said as such.
    EXPECT_EQ(results(RemoveFileAndFolder::checkErased(list, done)),
              (QStringList{"Partly erased", "Erased", "Erased"}));
}

TEST_F(EraseEngine, AnSrmThatCannotRunFailsTheEntry)
{
    const QString srm = m_resources + "/srm";
    const QList<std::function<void()>> breakages = {
        [&] { QFile::remove(srm); },
        [&] { QFile::setPermissions(srm, QFile::ReadOwner | QFile::WriteOwner); },
        [&] { // executable, but not a program the system can start
            // The literal is split after \x7f because a hex escape takes in all hex digits that
            // follow it, and E is one of them.
            TestEnv::writeFile(srm, QByteArray("\x7f"
                                               "ELF not really",
                                               14));
            QFile::setPermissions(srm, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        },
    };
    for (const auto& breakSrm : breakages) {
        breakSrm();
        // Clears the end list and the failure count of the previous round. The object keeps its
        // address, so the engine's delegate pointer stays valid.
        m_recorder = Recorder();
        const QString f = file("f.txt");
        const FileObjList done = erase(records({f}));
        EXPECT_EQ(results(done), QStringList{"Fail"});
        EXPECT_EQ(m_recorder.fails, 1);
        // When srm cannot run, the file has to stay; deleting it without overwriting would pass
        // for an erase.
        EXPECT_TRUE(QFileInfo::exists(f));
    }
}

TEST_F(EraseEngine, StopDuringTheSecondOfFiveLeavesTheRestUntouched)
{
    const QStringList paths = {file("1.txt"), file("2-block.txt"), file("3.txt"), file("4.txt"),
                               file("5.txt")};
    // Progress is reported before the entry's srm starts, so a size of 2 means that the second
    // entry is about to begin. The zero timer lets this callback return first, since the engine
    // cannot start srm while it waits here.
    m_recorder.onProgress = [&] {
        // Stop once srm runs on the second entry.
        if (m_recorder.progress.size() == 2)
            QTimer::singleShot(0, &m_engine, [&] {
                // Waits for the second log line, so the cancel reaches an srm that is really
                // running on the blocking file.
                ASSERT_TRUE(QTest::qWaitFor([&] { return srmCalls().size() == 2; }, 30000));
                m_engine.isCancel();
            });
    };
    const FileObjList done = erase(records(paths));
    // The stopped entry belongs to the processed list, while the three entries that were never
    // begun do not.
    EXPECT_EQ(urls(done), paths.mid(0, 2));
    EXPECT_EQ(srmCalls().size(), 2);
    EXPECT_FALSE(QFileInfo::exists(paths[0]));
    for (const QString& p : paths.mid(1))
        EXPECT_TRUE(QFileInfo::exists(p)) << p.toStdString();
    EXPECT_EQ(m_recorder.progress.size(), 2);
}

TEST(EraseList, RefusesNothingButSkipsUncheckedRecords)
{
    QTemporaryDir dir;
    const QString a = TestEnv::writeFile(dir.filePath("a.txt"), "a");
    const QString b = TestEnv::writeFile(dir.filePath("b.txt"), "b");
    FileObjList list = {FileObj::fileObjWithPath(a), FileObj::fileObjWithPath(b)};
    list[0]->isSelect = false;
    const FileObjList erase = RemoveFileAndFolder::eraseListFor(list);
    ASSERT_EQ(erase.size(), 1);
    // Compares pointers, not paths: the work list shares the record with the caller's list, so
    // results written to it can be seen there.
    EXPECT_EQ(erase[0], list[1]) << "the checked record itself is in the erase list";
}

} // namespace

namespace {

// The engine with the real srm of the build: what was erased is really overwritten.
TEST(EraseEngineWithSrm, OverwritesAListedFolderButNotDataThatOtherNamesShare)
{
    // Uses the build's resource folder, so the engine finds the real srm. The file-system answers
    // and the defaults remain fake.
    fake::Installed installed = fake::installPlatform(QStringLiteral(BRINDLE_RESOURCE_DIR));
    platform::current().setFileSystems(std::make_unique<FakeFileSystems>());
    // Three passes, which selects -fEvrz.
    installed.defaults->values.insert("EraserTimes", 3);
    QTemporaryDir dir;
    const QString folder = dir.filePath("private");
    const QByteArray secret = QByteArray("password ").repeated(400);
    const QString shared = TestEnv::writeFile(folder + "/deep/shared.txt", secret);
    // This file gets a second name, own-again, inside the same folder. Both names are erased in
    // the run, so no name is left that needs its data.
    const QString own = TestEnv::writeFile(folder + "/deep/own.txt", secret);
    ASSERT_EQ(
        ::link(QFile::encodeName(own).constData(), QFile::encodeName(folder + "/own-again").constData()), 0);
    TestEnv::writeFile(folder + "/empty", "");
    const QString keep = dir.filePath("second-name");
    // Here the second name lies outside the folder and was not chosen, so overwriting the data
    // through shared.txt would destroy what second-name still shows.
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(), QFile::encodeName(keep).constData()), 0);

    Recorder recorder;
    RemoveFileAndFolder engine;
    engine.setDelegate(&recorder);
    const FileObjList chosen = {FileObj::fileObjWithPath(folder)};
    engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(chosen));
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.end.has_value(); }, 60000));
    // The name outside keeps its data whole; only the chosen name of it went.
    EXPECT_EQ(recorder.fails, 1);
    EXPECT_FALSE(QFileInfo::exists(folder));
    QFile f(keep);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both names lead to the same data on disk, so a single overwriting pass through the chosen
    // name would show up here as changed bytes.
    EXPECT_EQ(f.readAll(), secret);
    const auto kept = std::find_if(recorder.end->cbegin(), recorder.end->cend(),
                                   [](const FileObjPtr& o) { return o->dataKept; });
    // Stops the test if no entry is marked, since the iterator is dereferenced next.
    ASSERT_NE(kept, recorder.end->cend());
    // The mark is on shared.txt and not on own.txt, whose names were all in the folder. The chosen
    // folder's result has to mention the kept data even though the folder itself is gone.
    EXPECT_EQ((*kept)->displayPath(), shared);
    EXPECT_EQ(RemoveFileAndFolder::checkErased(chosen, *recorder.end).first()->failStr,
              "Removed: other names keep some of its data");
}

} // namespace

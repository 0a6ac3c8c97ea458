/*
 * Checks how the removers obtain administrator rights and use them, with a counting fake in place
 * of the rights service. A removal first tries the ordinary way; just the paths that this cannot
 * remove go on to the fake, which records prompts, removed paths and open references.
 * AdminAuthorization and AsMDeleteExecutor take the fake through their constructors, while the
 * shared removers find theirs through the current platform, so a test that uses these must call
 * platformRights() first. Rights once granted serve later removals until they are freed, whereas a
 * cancelled request leaves nothing held.
 */
#include "base/Log.h"
#include "exec/AdminAuthorization.h"
#include "exec/AsMDeleteExecutor.h"
#include "exec/FastCleanFileNode.h"
#include "tests/exec/FakeAuthorization.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Step = FakeAuthorization::Step;

class PrivilegedRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { fake::installPlatform(); }
    // Gives back what the shared remover holds before the next SetUp installs another platform.
    void TearDown() override { AdminAuthorization::sharedAuthorization()->freeAuthorization(); }

    QString ownFile(const QString& name) { return TestEnv::writeFile(m_dir.filePath(name), "junk"); }
    // A path the ordinary removal cannot remove whoever runs the test, root included (its folder
    // is a file): only the rights service can deal with it.
    QString needsRights(const QString& name, const QString& folder = "locked")
    {
        // The folder part is written as a plain file: needsRights("system.log") makes the file
        // "locked" and returns "locked/system.log" below m_dir. Repeated calls with the same
        // folder just rewrite that file.
        return TestEnv::writeFile(m_dir.filePath(folder), "not a folder") + "/" + name;
    }
    // The shared remover's rights service.
    FakeAuthorization* platformRights()
    {
        auto rights = std::make_unique<FakeAuthorization>();
        // The platform takes ownership; the plain pointer is kept so that the test can read the
        // counters, and it must not be deleted.
        FakeAuthorization* raw = rights.get();
        platform::current().setAuthorization(std::move(rights));
        return raw;
    }

    QTemporaryDir m_dir;
    // As a member it outlives the AdminAuthorization objects local to the tests, which work on it
    // through a pointer.
    FakeAuthorization m_rights;
};

TEST_F(PrivilegedRemovalTest, OneDialogServesManyPrivilegedRemovalsAndOwnFilesNeedNone)
{
    AdminAuthorization admin(&m_rights);
    const QString own = ownFile("own.cache");
    EXPECT_TRUE(admin.synFastRemovePath(own));
    EXPECT_FALSE(QFile::exists(own));
    // The ordinary removal succeeded, so the rights service was not asked.
    EXPECT_EQ(m_rights.prompts(), 0);

    QList<QByteArray> expected;
    for (int i = 0; i < 11; ++i) {
        // The blank in the name must reach the service as it is; the list compares the exact bytes
        // and the order of all eleven paths.
        const QString path = needsRights(QString("item %1").arg(i));
        EXPECT_TRUE(admin.synFastRemovePath(path));
        expected.append(QFile::encodeName(path));
    }
    EXPECT_EQ(m_rights.prompts(), 1);
    EXPECT_EQ(m_rights.removed(), expected);
}

TEST_F(PrivilegedRemovalTest, ACancelledDialogKeepsTheItemAndTheNextRemovalAsksAgain)
{
    AdminAuthorization admin(&m_rights);
    const QString path = needsRights("system.log");
    m_rights.cancel = true;
    Log::Capture log;
    EXPECT_FALSE(admin.synFastRemovePath(path));
    // 3 is the code the fake's cancelled request gives; the uninstall test below meets the same
    // number.
    EXPECT_TRUE(log.contains("Copy Rights failed: 3"));
    EXPECT_TRUE(m_rights.removed().isEmpty());
    EXPECT_EQ(admin.getAuthorizationRet(), 0u); // nothing held
    EXPECT_EQ(m_rights.openReferences(), 0);

    m_rights.cancel = false;
    EXPECT_TRUE(admin.synFastRemovePath(path));
    // The cancelled dialog counts as the first prompt. A remover that remembered the refusal would
    // stay at one and fail the removal.
    EXPECT_EQ(m_rights.prompts(), 2);
}

TEST_F(PrivilegedRemovalTest, RefusedPathsNeverReachTheRightsService)
{
    // Two fakes are watched, since admin uses m_rights while the two shared removers use the
    // platform's. The last check adds up both counters.
    FakeAuthorization* rights = platformRights();
    AdminAuthorization admin(&m_rights);
    // Only refusals that would stay inside the temporary folder reach the real removers ("/" and
    // its kind are refused by a pure function, tested as such in tests/safety).
    const QString keep = TestEnv::writeFile(m_dir.filePath("keep/item"), "x");
    const QString previous = QDir::currentPath();
    // With the working folder moved here, "keep/item" names a real file, so a remover that
    // accepted relative paths would delete it. The setting belongs to the whole process and is put
    // back after the loop.
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    for (const QString& path : QStringList{"keep/item", "keep", m_dir.path() + "/keep/../keep",
                                           m_dir.path() + "/keep/./item", m_dir.path() + "/keep/item/.."}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(admin.synFastRemovePath(path));
        EXPECT_FALSE(AdminAuthorization::removeItemAtPath(path));
        EXPECT_FALSE(FastCleanFileNode::shareInstall()->removeFile(path));
    }
    QDir::setCurrent(previous);
    EXPECT_TRUE(QFile::exists(keep));
    EXPECT_EQ(m_rights.prompts() + rights->prompts(), 0);
}

TEST_F(PrivilegedRemovalTest, TheSharedRemoverTakesALongNonAsciiPathExactly)
{
    FakeAuthorization* rights = platformRights();
    QString folder;
    // Levels 0 to 9 add 32 bytes of UTF-8 each (ten characters of three bytes, a digit and a
    // slash), 10 and 11 add 33, which makes 386. With the file name and the temporary folder the
    // path passes the 400 asserted below, while each component stays far under the usual limit of
    // 255.
    for (int level = 0; level < 12; ++level)
        folder += QString::fromUtf8("/应用程序缓存目录第%1层").arg(level);
    // mid(1) drops the leading slash because QTemporaryDir::filePath takes relative names only.
    // The innermost level becomes the plain file that blocks the ordinary removal.
    const QString path = needsRights(QString::fromUtf8("缓存文件.db"), folder.mid(1));
    ASSERT_GT(QFile::encodeName(path).size(), 400);

    EXPECT_TRUE(FastCleanFileNode::shareInstall()->removeFile(path));
    const QString second = needsRights("other", "locked2");
    EXPECT_TRUE(AdminAuthorization::removeItemAtPath(second));
    EXPECT_EQ(rights->removed(), (QList<QByteArray>{QFile::encodeName(path), QFile::encodeName(second)}));
    // Both entry points draw on the same shared rights, so the second removal needs no new dialog.
    EXPECT_EQ(rights->prompts(), 1);
}

TEST_F(PrivilegedRemovalTest, EveryFailingStepIsLoggedWithItsCode)
{
    // The two classes word the same failure differently, hence two texts per step. A failure up to
    // MakeForm means the rights were not acquired; the steps from FromForm on come after that, so
    // allocAuthorization() still returns true.
    const struct {
        Step step;
        const char* adminLine;
        const char* executorLine;
        bool held; // whether the rights are still acquired
    } cases[] = {
        {Step::Create, "Error Creating Initial Authorization: 41", "Error Creating Initial Authorization: 41",
         false},
        {Step::CopyRights, "Copy Rights failed: 41", "Copy Rights Unsuccessful: 41", false},
        {Step::MakeForm, "Make ExternalForm failed: 41", "Make ExternalForm Unsuccessful: 41", false},
        {Step::FromForm, "Creat Ret failed: 41", "Creat authorization failed: 41", true},
        {Step::Confirm, "Copy Rights failed: 41", "Copy authorization failed: 41", true},
        {Step::RightGet, "Get Rights failed: 41", "Get authoriztion failed: 41", true},
        {Step::Free, "Free Rights failed: 41", "Free authorization failed: 41", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.adminLine);
        // Separate fakes keep the failures and references of one class out of the other's run.
        FakeAuthorization adminRights, executorRights;
        adminRights.failSteps[c.step] = 41;
        executorRights.failSteps[c.step] = 41;
        {
            // Declared before the remover, so it is destroyed after it and catches what is logged
            // from construction on.
            Log::Capture log;
            AdminAuthorization admin(&adminRights);
            EXPECT_EQ(admin.allocAuthorization(), c.held);
            admin.getAuthorizationRet();
            // Freeing reports true even in the case where the Free step itself fails; the failure
            // shows in the log alone.
            EXPECT_TRUE(admin.freeAuthorization());
            // Compares whole lines and wants exactly one, so a step that logs twice fails as well.
            EXPECT_EQ(log.lines().count(c.adminLine), 1) << log.lines().join('\n').toStdString();
        }
        {
            Log::Capture log;
            AsMDeleteExecutor executor(&executorRights);
            EXPECT_EQ(executor.allocAuthorization(), c.held);
            executor.authorizationRef();
            EXPECT_TRUE(executor.freeAuthorization());
            EXPECT_EQ(log.lines().count(c.executorLine), 1) << log.lines().join('\n').toStdString();
        }
    }
}

// Records the reports of an executor, in order, with the thread they came on.
class Recorder : public AsMDeleteExecutorDelegate {
public:
    void deleteRelatedFile(const std::shared_ptr<DeletableItem>& item) override { add("deleted", item); }
    void deleteRelatedFileFail(const std::shared_ptr<DeletableItem>& item) override { add("failed", item); }
    QStringList events() const
    {
        // Reports are added on the executor's thread while a test may read from another.
        QMutexLocker lock(&m_mutex);
        return m_events;
    }
    bool onMainThread() const { return m_onMainThread; }

private:
    void add(const QString& what, const std::shared_ptr<DeletableItem>& item)
    {
        QMutexLocker lock(&m_mutex);
        // Keeps just the last component, so an event reads "deleted first.plist" whatever the
        // temporary folder is called.
        m_events.append(what + " " + item->path().section('/', -1));
        // Once true it stays true: a single report on the main thread is enough to fail the check.
        // This needs a QCoreApplication to exist.
        m_onMainThread = m_onMainThread || QThread::currentThread() == QCoreApplication::instance()->thread();
    }
    mutable QMutex m_mutex;
    QStringList m_events;
    bool m_onMainThread = false;
};

class PathItem : public DeletableItem {
public:
    explicit PathItem(QString path) : m_path(std::move(path)) {}
    QString path() const override { return m_path; }

private:
    QString m_path;
};

TEST_F(PrivilegedRemovalTest, AnUninstallListReportsEachItemInOrderOnTheBackgroundThread)
{
    // "%1" in a log line stands for the path of the middle item, which is known only once the loop
    // has created it.
    const struct {
        const char* what;
        bool cancel;
        bool middleFails;
        QStringList lines;
        const char* middleEvent;
    } cases[] = {
        {"the user cancels",
         true,
         false,
         {"Copy Rights Unsuccessful: 3", "Alloc authorization failed!!!"},
         "failed"},
        {"the privileged removal fails", false, true, {"Clean file by authorization failed: %1"}, "failed"},
        {"rights granted", false, false, {}, "deleted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeAuthorization rights;
        rights.cancel = c.cancel;
        // These two go the ordinary way, so they must be removed even when the user cancels or the
        // item between them fails.
        const QString first = ownFile("first.plist"), third = ownFile("third.plist");
        const QString middle = needsRights("middle.plist");
        // The fake is given the encoded path, the same bytes the service receives.
        if (c.middleFails)
            rights.failing.insert(QFile::encodeName(middle));
        Recorder recorder;
        Log::Capture log;
        {
            // The block ends the executor's life before the open references are counted; its
            // destructor is what gives them back.
            AsMDeleteExecutor executor(&rights);
            executor.setDelegate(&recorder);
            executor.executeDelete({std::make_shared<PathItem>(first), std::make_shared<PathItem>(middle),
                                    std::make_shared<PathItem>(third)});
            // The deletion runs in the background; without the wait the events and files would be
            // checked too early.
            executor.waitForDone();
        }
        EXPECT_EQ(recorder.events(),
                  (QStringList{"deleted first.plist", QString("%1 middle.plist").arg(c.middleEvent),
                               "deleted third.plist"}));
        EXPECT_FALSE(recorder.onMainThread());
        EXPECT_FALSE(QFile::exists(first));
        EXPECT_FALSE(QFile::exists(third));
        for (const QString& line : c.lines)
            EXPECT_TRUE(log.contains(QString(line).replace("%1", middle))) << line.toStdString();
        // One in all three cases: only the middle item needs rights, and a cancelled dialog counts
        // too.
        EXPECT_EQ(rights.prompts(), 1);
        EXPECT_EQ(rights.openReferences(), 0); // the executor's rights went with it
    }
}

} // namespace

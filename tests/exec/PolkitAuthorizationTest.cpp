// The Linux rights service with a fake pkexec on a PATH of its own: it counts the dialogs,
// dismisses them on request, or runs the real helper (as whoever runs the test).

#include "platform/linux/PolkitAuthorization.h"
#include "exec/AdminAuthorization.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::Authorization;
// These flags let a request open the dialog. The request that must stay silent passes ExtendRights
// alone.
constexpr quint32 kAcquire =
    Authorization::InteractionAllowed | Authorization::ExtendRights | Authorization::PreAuthorize;

// All state sits below m_dir: "dialogs" gets one line per pkexec run, the mere existence of
// "dismiss" makes a run fail, "bin" holds the script and "data" the files to remove.
class PolkitAuthorizationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::installPlatform(); // resources: the build's, with the helper in them
        const QByteArray dialogs = QFile::encodeName(m_dir.filePath("dialogs"));
        const QByteArray dismiss = QFile::encodeName(m_dir.filePath("dismiss"));
        // The line is written before the flag is looked at, so a dismissed dialog is counted too.
        // 126 is the status pkexec gives when the user dismisses its dialog. Otherwise exec
        // replaces the shell with the command it was handed, whose output and exit status then go
        // straight back to the caller. The paths stand in single quotes, so the temporary path
        // must not contain one.
        TestEnv::writeScript(m_dir.filePath("bin"), "pkexec",
                             "echo dialog >> '" + dialogs +
                                 "'\n"
                                 "[ -e '" +
                                 dismiss +
                                 "' ] && exit 126\n"
                                 "exec \"$@\"\n");
        // The search path is this single folder, so a pkexec installed on the machine is not
        // picked up and no real dialog opens.
        platform::current().setCommands(
            std::make_unique<platform::CommandPath>(QStringList{m_dir.filePath("bin")}));
    }
    // The shared object outlives a single test. Rights left in it could spare the next test its
    // dialog and upset the counts.
    void TearDown() override { AdminAuthorization::sharedAuthorization()->freeAuthorization(); }

    int dialogs() const
    {
        // The script creates the file on its first run, so a file that cannot be opened means no
        // dialog yet.
        QFile f(m_dir.filePath("dialogs"));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    void setDismissing(bool dismiss)
    {
        if (dismiss)
            TestEnv::writeFile(m_dir.filePath("dismiss"), "");
        else
            QFile::remove(m_dir.filePath("dismiss"));
    }
    Authorization& install(bool runningAsRoot)
    {
        auto service = std::make_unique<platform::PolkitAuthorization>(platform::current(), runningAsRoot);
        // Taken before the move, which leaves service null. The platform owns the object from then
        // on, so treat the reference as stale after another install().
        Authorization& ref = *service;
        platform::current().setAuthorization(std::move(service));
        return ref;
    }
    QString fixture(const QString& relative)
    {
        return TestEnv::writeFile(m_dir.filePath("data/" + relative), "x");
    }

    QTemporaryDir m_dir;
};

TEST_F(PolkitAuthorizationTest, OneDialogPerRunThenTheHelperDoesEveryRemoval)
{
    install(false);
    QStringList items;
    // section() drops the last component: "data/item3/file" becomes "data/item3", so whole folders
    // are handed to the remover.
    for (int i = 0; i < 5; ++i)
        items.append(fixture(QString("item%1/file").arg(i)).section('/', 0, -2));
    const QString target = fixture("target/keep");
    // The link inside item0 leads to the folder of "keep". Removing item0 must unlink it and not
    // descend into it, or the target would go as well.
    TestEnv::symlink(QFileInfo(target).path(), m_dir.filePath("data/item0/link"));

    for (const QString& item : items)
        EXPECT_TRUE(AdminAuthorization::removeItemAtPath(item));
    for (const QString& item : items)
        EXPECT_FALSE(QFileInfo::exists(item));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(dialogs(), 1);

    // A failure the helper meets is reported, not hidden.
    const QString notAFolder = fixture("plain") + "/below";
    // "plain" is a file, so nothing can exist below it and the removal fails even for root. The
    // count stays at one afterwards: a failed removal is no reason to ask again.
    EXPECT_FALSE(AdminAuthorization::removeItemAtPath(notAFolder));
    EXPECT_EQ(dialogs(), 1);
}

TEST_F(PolkitAuthorizationTest, ADismissedDialogHoldsNothingAndTheNextRequestAsksAgain)
{
    Authorization& service = install(false);
    Authorization::Ref ref = 0;
    ASSERT_EQ(service.create(&ref), Authorization::kSuccess);
    setDismissing(true);
    EXPECT_EQ(service.copyRights(ref, Authorization::kAdminRight, kAcquire), Authorization::kCanceled);
    QByteArray report;
    // The cancelled request left the reference without the right, so the tool is denied before it
    // can touch the file.
    EXPECT_EQ(service.executeWithPrivileges(ref, Authorization::kRemoveTool,
                                            {"-rf", QFile::encodeName(fixture("f"))}, &report),
              Authorization::kDenied);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("data/f")));

    // Without interaction nothing is asked.
    EXPECT_EQ(service.copyRights(ref, Authorization::kAdminRight, Authorization::ExtendRights),
              Authorization::kInteractionNotAllowed);
    // Still the one dismissed dialog: neither the denied execution nor the silent request started
    // pkexec.
    EXPECT_EQ(dialogs(), 1);

    setDismissing(false);
    EXPECT_EQ(service.copyRights(ref, Authorization::kAdminRight, kAcquire), Authorization::kSuccess);
    EXPECT_EQ(dialogs(), 2);

    // A reference made from the external form shares the rights; only the removal tool may run.
    Authorization::ExternalForm form;
    ASSERT_EQ(service.makeExternalForm(ref, &form), Authorization::kSuccess);
    Authorization::Ref fresh = 0;
    ASSERT_EQ(service.createFromExternalForm(form, &fresh), Authorization::kSuccess);
    // The right is already held through the first reference, so this succeeds although interaction
    // is allowed and no dialog is shown. The final count of two confirms it.
    EXPECT_EQ(service.copyRights(fresh, Authorization::kAdminRight,
                                 Authorization::InteractionAllowed | Authorization::ExtendRights),
              Authorization::kSuccess);
    EXPECT_EQ(service.executeWithPrivileges(fresh, "/bin/sh", {"-c", "true"}, &report),
              Authorization::kToolNotAllowed);
    // A refused path reaches the helper only in a form that stays inside the temporary folder.
    EXPECT_EQ(service.executeWithPrivileges(fresh, Authorization::kRemoveTool,
                                            {"-rf", QFile::encodeName(m_dir.filePath("data/../data"))},
                                            &report),
              Authorization::kSuccess);
    // The result is kSuccess because the helper ran; that it refused the path shows only in the
    // report. Callers have to look at both. The path resolves to the existing data folder, so a
    // helper that tidied up ".." would have deleted data/f.
    EXPECT_FALSE(report.isEmpty());
    EXPECT_TRUE(QFile::exists(m_dir.filePath("data/f")));
    EXPECT_EQ(service.executeWithPrivileges(fresh, Authorization::kRemoveTool,
                                            {"-rf", QFile::encodeName(m_dir.filePath("data/f"))}, &report),
              Authorization::kSuccess);
    EXPECT_TRUE(report.isEmpty());
    EXPECT_FALSE(QFile::exists(m_dir.filePath("data/f")));
    // The two references share rights but are released one by one.
    EXPECT_EQ(service.free(fresh), Authorization::kSuccess);
    EXPECT_EQ(service.free(ref), Authorization::kSuccess);
    EXPECT_EQ(dialogs(), 2);
}

TEST_F(PolkitAuthorizationTest, ARemovalBelowALocationNeverFollowsALinkOnTheWay)
{
    // The same rules must hold for both ways of removing, so one body runs against each service.
    for (const bool asRoot : {false, true}) {
        SCOPED_TRACE(asRoot ? "in-process, as root" : "through the helper");
        Authorization& service = install(asRoot);
        Authorization::Ref ref = 0;
        ASSERT_EQ(service.create(&ref), Authorization::kSuccess);
        ASSERT_EQ(service.copyRights(ref, Authorization::kAdminRight, kAcquire), Authorization::kSuccess);
        const QString victim = fixture("outside/keep");
        const QString item = fixture("searched/found/file");
        // The second pass finds the link of the first still in place, and a link cannot be created
        // over an existing name. QFile::remove takes the link, not the folder it points to.
        QFile::remove(m_dir.filePath("data/searched/swapped"));
        TestEnv::symlink(m_dir.filePath("data/outside"), m_dir.filePath("data/searched/swapped"));
        const QByteArray location = QFile::encodeName(m_dir.filePath("data/searched"));
        QByteArray report;
        // As text the path lies below the location, but "swapped" leads to data/outside. The
        // refusal comes back as kSuccess with a filled report, and the victim stays.
        EXPECT_EQ(service.removeBelowWithPrivileges(ref, location, location + "/swapped/keep", &report),
                  Authorization::kSuccess);
        EXPECT_FALSE(report.isEmpty());
        EXPECT_TRUE(QFile::exists(victim));
        EXPECT_EQ(service.removeBelowWithPrivileges(ref, location, QFile::encodeName(item), &report),
                  Authorization::kSuccess);
        // An empty report after the filled one above also shows that text from an earlier call
        // does not linger.
        EXPECT_TRUE(report.isEmpty()) << report.toStdString();
        EXPECT_FALSE(QFile::exists(item));
        EXPECT_EQ(service.free(ref), Authorization::kSuccess);
    }
}

TEST_F(PolkitAuthorizationTest, AsRootNoDialogAndNoHelper)
{
    install(true);
    const QString item = fixture("root/file");
    // The service removes the folder in-process here, so the pkexec script is not run and the
    // "dialogs" file is never created.
    EXPECT_TRUE(AdminAuthorization::removeItemAtPath(QFileInfo(item).path()));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(item).path()));
    EXPECT_FALSE(AdminAuthorization::removeItemAtPath(fixture("plain") + "/below"));
    EXPECT_EQ(dialogs(), 0);
}

} // namespace

// Closing running browsers on Linux: SIGTERM to each listed instance, a bounded wait, SIGKILL for
// what is left; a pid that no longer names the listed process is never signalled.

#include "platform/linux/LinuxWorkspace.h"
#include "tests/browser/BrowserFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

TEST(ClosingTest, TermThenKillOnlyTheListedProcesses)
{
    QProcess polite, stubborn, reused;
    polite.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    // Ignores SIGTERM: only SIGKILL ends it.
    stubborn.start(QStringLiteral("python3"),
                   {QStringLiteral("-c"),
                    QStringLiteral("import signal,sys,time\nsignal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                   "print('ready', flush=True)\ntime.sleep(600)")});
    reused.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(polite.waitForStarted() && stubborn.waitForStarted() && reused.waitForStarted());
    ASSERT_TRUE(stubborn.waitForReadyRead(30000)); // its handler is in place

    platform::RunningApp other = browserfixture::runningApp(reused.processId());
    other.startTime += 1; // the number now names another process than the one listed
    platform::LinuxWorkspace::closeApplications(QStringLiteral("/proc"),
                                                {browserfixture::runningApp(polite.processId()),
                                                 browserfixture::runningApp(stubborn.processId()), other},
                                                200);

    EXPECT_TRUE(polite.waitForFinished(30000));
    EXPECT_EQ(polite.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(stubborn.waitForFinished(30000));
    EXPECT_EQ(stubborn.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(reused.state(), QProcess::Running) << "an unlisted process is never signalled";
    reused.kill();
    reused.waitForFinished();
}

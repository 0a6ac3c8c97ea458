/*
 * Runs the current test again in a child process under user and group 65534 when the effective
 * user is root, and turns the child's outcome into expectations of the parent's test. The result
 * is false only when the process is not root. The paths where the child cannot start or does not
 * end record a failure and still return true, so a caller that returns on true never runs its body
 * as root.
 */
#include "tests/support/Unprivileged.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <unistd.h>

namespace Unprivileged {

bool rerunAsNobody()
{
    if (geteuid() != 0)
        return false;
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) {
        ADD_FAILURE() << "setpriv is needed to run " << test->name() << " as an unprivileged user";
        return true;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The inherited value names the run folder made by root, in which the child's user could not
    // create a folder of its own.
    env.remove(QStringLiteral("TMPDIR")); // the child makes its own home below /tmp
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QStringLiteral("/"));
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter, "Suite.Case", limits the child to the calling test.
    child.start(setpriv,
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=%1.%2")
                     .arg(QString::fromUtf8(test->test_suite_name()), QString::fromUtf8(test->name()))});
    // The child gets five minutes; after that it is killed and waited for.
    if (!child.waitForFinished(300000)) {
        child.kill();
        child.waitForFinished();
        ADD_FAILURE() << "the unprivileged run did not end";
        return true;
    }
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "as nobody:\n" << output.toStdString();
    // Exit code 0 is not enough: GoogleTest also gives it when the filter matches nothing or the
    // test is skipped. This line shows that one test passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "as nobody:\n" << output.toStdString();
    return true;
}

} // namespace Unprivileged

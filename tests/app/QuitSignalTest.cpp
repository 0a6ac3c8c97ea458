// The running app asked to stop by the session or a terminal (SIGTERM, SIGHUP, SIGINT) ends as its
// quit menu ends it: through the event loop, with a normal exit. Killed outright, it takes its
// long-lived children with it.

#include "tests/support/AppEnvironment.h"
#include "tests/support/PrivateBus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// One line of /proc/PID/status as a signal set: "SigCgt" (caught) or "SigIgn" (ignored).
bool inSignalSet(qint64 pid, const QByteArray& set, int signo)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(set + ':'))
            return (line.mid(set.size() + 1).trimmed().toULongLong(nullptr, 16) >> (signo - 1)) & 1;
    return false;
}

// The app, started offscreen in a home of its own with SIGHUP either at its default or ignored
// (as nohup starts it), commands looked up in commandDir first; always ended.
struct App {
    QTemporaryDir home;
    QProcess process;

    explicit App(bool hangupIgnored, const QString& commandDir = QString(),
                 const QString& busAddress = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        fake::isolateAppEnvironment(&env, home.path());
        if (!busAddress.isEmpty())
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        if (!commandDir.isEmpty())
            env.insert(QStringLiteral("PATH"),
                       commandDir + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        process.setProcessEnvironment(env);
        process.setChildProcessModifier([hangupIgnored] {
            signal(SIGTERM, SIG_DFL);
            signal(SIGINT, SIG_DFL);
            signal(SIGHUP, hangupIgnored ? SIG_IGN : SIG_DFL);
        });
        process.start(QStringLiteral(BRINDLE_APP), {});
    }
    ~App()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    qint64 pid() const { return process.processId(); }

    // Waits until the app's handler for signo is in place (or the app is gone).
    bool catches(int signo)
    {
        QElapsedTimer clock;
        clock.start();
        while (!inSignalSet(pid(), "SigCgt", signo) && process.state() == QProcess::Running &&
               clock.elapsed() < 60000)
            QThread::msleep(20);
        return inSignalSet(pid(), "SigCgt", signo);
    }
};

class QuitOnSignal : public ::testing::TestWithParam<int> {};

TEST_P(QuitOnSignal, EndsTheAppAsItsQuitMenuDoes)
{
    const int signo = GetParam();
    App app(false);
    ASSERT_TRUE(app.process.waitForStarted(10000));
    ASSERT_TRUE(app.catches(signo)) << "the app never installed its handler for signal " << signo;
    ::kill(pid_t(app.pid()), signo);
    ASSERT_TRUE(app.process.waitForFinished(60000));
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit)
        << app.process.readAllStandardError().toStdString();
    EXPECT_EQ(app.process.exitCode(), 0);
}

TEST(QuitOnSignals, AHangupIgnoredByTheStarterStaysIgnored)
{
    App app(true);
    ASSERT_TRUE(app.process.waitForStarted(10000));
    ASSERT_TRUE(app.catches(SIGTERM)); // the last one the app sets
    EXPECT_TRUE(inSignalSet(app.pid(), "SigIgn", SIGHUP));
    EXPECT_FALSE(inSignalSet(app.pid(), "SigCgt", SIGHUP));
}

// Whether pid has ended: gone, or a zombie nobody reaped yet.
bool ended(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z";
}

TEST(QuitOnSignals, TheAppearanceMonitorEndsWhenTheAppIsKilled)
{
    // A private session bus without the desktop portal: the app watches the desktop's appearance
    // through `gsettings monitor`.
    QTemporaryDir busDir;
    PrivateBus bus(busDir.path());
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no private session bus could be started (dbus-daemon)";

    QTemporaryDir bin;
    const QString pidFile = bin.filePath(QStringLiteral("monitor.pid"));
    QFile script(bin.filePath(QStringLiteral("gsettings")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\n"
                                "[ \"$1\" = monitor ] || { echo \"'default'\"; exit 0; }\n"
                                "echo $$ > '%1.tmp' && mv '%1.tmp' '%1'\n"
                                "exec sleep 600\n")
                     .arg(pidFile)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    App app(false, bin.path(), bus.address());
    ASSERT_TRUE(app.process.waitForStarted(10000));
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(pidFile) && clock.elapsed() < 60000)
        QThread::msleep(20);
    QFile file(pidFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the app never started its appearance monitor";
    const qint64 monitor = file.readAll().trimmed().toLongLong();
    ASSERT_GT(monitor, 0);

    app.process.kill();
    ASSERT_TRUE(app.process.waitForFinished(10000));
    clock.restart();
    while (!ended(monitor) && clock.elapsed() < 60000)
        QThread::msleep(20);
    const bool monitorEnded = ended(monitor);
    if (!monitorEnded)
        ::kill(pid_t(monitor), SIGKILL);
    EXPECT_TRUE(monitorEnded);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnSignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             switch (info.param) {
                             case SIGTERM:
                                 return std::string("SIGTERM");
                             case SIGHUP:
                                 return std::string("SIGHUP");
                             default:
                                 return std::string("SIGINT");
                             }
                         });

} // namespace

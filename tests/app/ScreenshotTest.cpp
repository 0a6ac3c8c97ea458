// The screenshot option, run as the user would run it.

#include "tests/support/FakePlatform.h"
#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

namespace {

struct AppRun {
    int exitCode;
    QByteArray err;
};

// A gsettings of the test's own on PATH: it records each call and, for "monitor", stays until it
// is killed, under a name only this test uses.
class FakeGsettings {
public:
    FakeGsettings()
    {
        m_marker = QStringLiteral("brindle-fake-gsettings-%1").arg(QCoreApplication::applicationPid());
        QFile script(m_dir.filePath("gsettings"));
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/bash\n"
                     "echo \"$*\" >> \"" +
                     QFile::encodeName(calls()) +
                     "\"\n"
                     "[ \"$1\" = monitor ] && echo $$ >> \"" +
                     QFile::encodeName(m_dir.filePath("pids")) +
                     "\" &&\n"
                     "    exec -a " +
                     m_marker.toUtf8() +
                     " tail -f /dev/null\n"
                     "exit 1\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~FakeGsettings()
    {
        // A monitor the program left behind is not left behind by the test as well.
        QFile pids(m_dir.filePath("pids"));
        if (pids.open(QIODevice::ReadOnly))
            for (const QByteArray& pid : pids.readAll().split('\n'))
                if (pid.toInt() > 0)
                    ::kill(pid.toInt(), SIGKILL);
    }

    QString dir() const { return m_dir.path(); }
    QString calls() const { return m_dir.filePath("calls"); }
    QStringList recordedCalls() const
    {
        QFile f(calls());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
    // Monitors of this fake still running.
    int running() const { return QProcess::execute("pgrep", {"-f", m_marker}) == 0 ? 1 : 0; }

private:
    QTemporaryDir m_dir;
    QString m_marker;
};

AppRun runApp(const QStringList& args, const FakeGsettings* gsettings = nullptr, const QString& bus = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM"); // the option must pick the offscreen platform itself
    env.insert("BRINDLE_RESOURCE_DIR", fake::isolatedResourceDir());
    if (gsettings)
        env.insert("PATH", gsettings->dir() + ':' + env.value("PATH"));
    if (!bus.isEmpty())
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(BRINDLE_APP), args);
    if (!p.waitForFinished(60000))
        return {-1, "timed out"};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardError()};
}

bool greenish(QRgb c)
{
    return qGreen(c) > qRed(c) + 20 && qGreen(c) > qBlue(c) + 20;
}

// Whether the navigation row at y has green in it (the selected cell's icon, title and background).
bool rowIsSelected(const QImage& img, int y)
{
    for (int x = 50; x < 170; ++x) // right of the icons (the toggle icon is green in every state)
        if (greenish(img.pixel(x, y)))
            return true;
    return false;
}

TEST(Screenshot, RendersTheMainWindowWithTheChosenToolSelected)
{
    QTemporaryDir dir;
    for (int tool : {0, 5}) {
        const QString file = dir.filePath(QStringLiteral("shot%1.png").arg(tool));
        const AppRun r = runApp({"--tool", QString::number(tool), "--screenshot", file});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        QImage img(file);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), 940);
        // Find the cell rows by their green; the selected one is the tool's.
        QList<int> greenRows;
        for (int y = 0; y < img.height(); ++y)
            if (rowIsSelected(img, y))
                greenRows << y;
        ASSERT_FALSE(greenRows.isEmpty());
        const int span = greenRows.last() - greenRows.first();
        EXPECT_LE(span, 40) << "only one cell is highlighted";
        if (tool == 5)
            EXPECT_GT(greenRows.first(), 200);
        else
            EXPECT_LT(greenRows.first(), 120);
    }
}

TEST(Screenshot, WatchesNoDesktopSettingsWithoutASessionBus)
{
    QTemporaryDir dir;
    FakeGsettings gsettings;
    const AppRun r = runApp({"--tool", "0", "--screenshot", dir.filePath("x.png")}, &gsettings);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    for (const QString& call : gsettings.recordedCalls())
        EXPECT_FALSE(call.startsWith("monitor")) << call.toStdString();
    EXPECT_EQ(gsettings.running(), 0);
}

TEST(Screenshot, EndsItsSettingsMonitorOnExit)
{
    // A private session bus without the desktop portal: the watcher falls back to gsettings.
    QTemporaryDir busDir;
    PrivateBus bus(busDir.path());
    if (bus.address().isEmpty())
        GTEST_SKIP() << "no private session bus could be started (dbus-daemon)";

    QTemporaryDir dir;
    FakeGsettings gsettings;
    const AppRun r =
        runApp({"--tool", "0", "--screenshot", dir.filePath("x.png")}, &gsettings, bus.address());
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(gsettings.recordedCalls().contains("monitor org.gnome.desktop.interface color-scheme"))
        << gsettings.recordedCalls().join('|').toStdString();
    EXPECT_EQ(gsettings.running(), 0) << "the monitor outlived the program";
}

TEST(Screenshot, RefusesABadToolId)
{
    QTemporaryDir dir;
    const AppRun r = runApp({"--tool", "12", "--screenshot", dir.filePath("x.png")});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("usage"));
}

} // namespace

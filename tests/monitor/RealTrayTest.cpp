// The tray icon in a real X session: a virtual display with a tray host, the app started as a
// user would, a click on its icon opens the quick panel. Skipped when no X server or tray host
// can be started here.

#include "tests/support/AppEnvironment.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 1600; // wide enough that the main window leaves the tray uncovered

// A child that is always ended, whatever the test does.
struct Child {
    QProcess process;
    ~Child()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(3000)) {
                process.kill();
                process.waitForFinished(3000);
            }
        }
    }
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(100);
    }
    return condition();
}

TEST(RealTray, AClickOnTheTrayIconOpensTheQuickPanel)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || trayer.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "needs Xvfb, trayer and xdotool";

    Child server;
    server.process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                QStringLiteral("0"), QStringLiteral("%1x1000x24").arg(kWidth),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray displayNumber;
    waitFor(
        [&] {
            server.process.waitForReadyRead(100);
            displayNumber += server.process.readAllStandardOutput();
            return displayNumber.contains('\n') || server.process.state() == QProcess::NotRunning;
        },
        10000);
    if (!displayNumber.contains('\n'))
        GTEST_SKIP() << "no virtual X server could be started";
    const QString display = QStringLiteral(":") + QString::fromLatin1(displayNumber.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    Child tray;
    tray.process.setProcessEnvironment(env);
    tray.process.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                QStringLiteral("right"), QStringLiteral("--widthtype"),
                                QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")});
    if (!tray.process.waitForStarted(5000))
        GTEST_SKIP() << "the tray host could not be started";

    QTemporaryDir home;
    QProcessEnvironment appEnv = env;
    fake::isolateAppEnvironment(&appEnv, home.path());
    Child app;
    app.process.setProcessEnvironment(appEnv);
    app.process.setProcessChannelMode(QProcess::MergedChannels);
    app.process.start(QStringLiteral(BRINDLE_APP), {});
    ASSERT_TRUE(app.process.waitForStarted(10000));

    QByteArray output;
    auto drain = [&] {
        app.process.waitForReadyRead(50);
        output += app.process.readAll();
    };
    // The panel's opening asks the shell for the volume at "/", which logs it.
    auto panelOpened = [&] {
        drain();
        return output.contains("SYSTEM NAME : ");
    };
    // Click where the tray host shows its icon until the panel answers (the icon docks a moment
    // after the app starts).
    const bool opened = waitFor(
        [&] {
            QProcess click;
            click.setProcessEnvironment(env);
            click.start(xdotool, {QStringLiteral("mousemove"), QString::number(kWidth - 12),
                                  QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1")});
            click.waitForFinished(5000);
            return waitFor(panelOpened, 1000);
        },
        20000);
    EXPECT_TRUE(opened) << output.toStdString();
}

} // namespace

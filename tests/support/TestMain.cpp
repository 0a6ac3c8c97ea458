// The main of every test binary: a temporary home folder (nothing touches the real one), no
// session bus (nothing touches the real desktop), the offscreen platform (and the app's style for
// screens), then GoogleTest.

#include "base/Log.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#if BRINDLE_TEST_GUI
#include "app/MyNSApplication.h"
#include "widgets/AppStyle.h"
using TestApplication = MyNSApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/brindle-test-home-XXXXXX"));
    if (!home.isValid())
        return 1;
    const QByteArray h = QFile::encodeName(home.path());
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
    QDir().mkpath(home.path() + QStringLiteral("/run"));
    QFile::setPermissions(home.path() + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LANG", "C.UTF-8");

    // Log lines are the tests' business; keep the runner's output readable.
    Log::setSink([](const QString&) {});

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
#if BRINDLE_TEST_GUI
    QApplication::setStyle(new AppStyle); // the screens as the program draws them
#endif
    return RUN_ALL_TESTS();
}

// The main of every test binary: a folder of the run's own for the home (nothing touches the real
// one) and every temporary folder (TMPDIR), removed at the end byte for byte; no session bus
// (nothing touches the real desktop), the offscreen platform (and the app's style for screens),
// then GoogleTest.

#include "base/Log.h"
#include "platform/SafeTree.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <sys/stat.h>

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
    // Qt's own clean-up of a temporary folder gives up on a name that is not UTF-8, and the tests
    // make many; so all of them live below one folder that the tree remover takes away whole.
    const char* tmp = std::getenv("TMPDIR");
    std::string run = (tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp")) + "/brindle-test-XXXXXX";
    if (!mkdtemp(run.data()))
        return 1;
    ::chmod(run.c_str(), 0755); // a test may run a command as another user on a fixture in here
    qputenv("TMPDIR", QByteArray::fromStdString(run));
    const QByteArray h = QByteArray::fromStdString(run) + "/home";
    QDir().mkpath(QFile::decodeName(h + "/run"));
    QFile::setPermissions(QFile::decodeName(h + "/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    qputenv("XDG_RUNTIME_DIR", h + "/run");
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
    const int failed = RUN_ALL_TESTS();
    platform::SafeTree::removeTree(run);
    return failed;
}

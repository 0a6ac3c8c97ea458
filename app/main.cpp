// The composition root: picks the platform flavour, creates the application and its delegate.
//
//   brindlemac [--platform linux|macos] [--sysroot DIR] [--tool N] [--panel] [--screenshot FILE.png]
//              [--first-frame [quit]]
//
// --panel opens the tray's quick panel at start. --screenshot renders the main window showing
// tool N (0 when not given), or the quick panel with --panel, to FILE.png and exits.
// --first-frame writes "first frame: N ms" (since the program began) to standard error once the
// window is painted; with "quit" the program then ends (start-up benchmarks).

#include "app/AppDelegate.h"
#include "app/FirstFrameProbe.h"
#include "app/LeftViewCtl.h"
#include "app/MainWindow.h"
#include "app/MyNSApplication.h"
#include "app/QtChinese.h"
#include "app/ViewMan.h"
#include "monitor/StatusBarView.h"
#include "monitor/StatusView.h"
#include "platform/PlatformFactory.h"
#include "platform/FreedMemory.h"
#include "platform/PortalFileDialogs.h"
#include "platform/QuitOnSignals.h"
#include "widgets/AfterFirstFrame.h"
#include "widgets/AppStyle.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstring>

namespace {

const char* kUsage = "usage: brindlemac [--platform linux|macos] [--sysroot DIR] [--tool 0-9] [--panel] "
                     "[--screenshot FILE.png] [--first-frame [quit]]";

constexpr int kStartWorkAtLatestMs = 3000;

struct Options {
    int tool = -1;
    bool panel = false;
    bool firstFrame = false;
    bool quitAfterFirstFrame = false;
    QString screenshot;
};

// Reads our own options from argv before Qt sees it; returns false on a bad one.
bool parseOptions(int argc, char** argv, Options* out, QString* error)
{
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (std::strcmp(a, name) != 0)
                return nullptr;
            return i + 1 < argc ? argv[++i] : "";
        };
        if (std::strcmp(a, "--panel") == 0) {
            out->panel = true;
        } else if (std::strcmp(a, "--first-frame") == 0) {
            out->firstFrame = true;
            if (i + 1 < argc && std::strcmp(argv[i + 1], "quit") == 0) {
                out->quitAfterFirstFrame = true;
                ++i;
            }
        } else if (const char* v = value("--tool")) {
            bool ok = false;
            out->tool = QString::fromLocal8Bit(v).toInt(&ok);
            if (!ok || out->tool < 0 || out->tool > 9) {
                *error = QStringLiteral("--tool: expected a tool id from 0 to 9");
                return false;
            }
        } else if (const char* v = value("--screenshot")) {
            out->screenshot = QString::fromLocal8Bit(v);
            if (out->screenshot.isEmpty()) {
                *error = QStringLiteral("--screenshot: missing file name");
                return false;
            }
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    Options options;
    QString error;
    if (!parseOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "brindlemac: %s\n%s\n", qPrintable(error), kUsage);
        return 2;
    }
    // A screenshot needs no screen.
    if (!options.screenshot.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::preferPortalFileDialogs(); // read when the application object is made

    MyNSApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("BrindleMac"));
    QCoreApplication::setOrganizationName(QStringLiteral("BrindleMac"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BRINDLE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.brindlemac.BrindleMac"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new AppStyle);
    installQtChineseTranslations();
    // Dates and numbers that Qt formats read as the Chinese interface does, whatever the system's locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    platform::QuitOnSignals quitOnSignals; // SIGTERM, SIGINT, SIGHUP: as the quit menu

    auto platform = platform::makePlatformFromArguments(app.arguments(), &error);
    if (!platform) {
        std::fprintf(stderr, "brindlemac: %s\n%s\n", qPrintable(error), kUsage);
        return 2;
    }
    platform::Platform::install(std::move(platform));

    // What the tools start by themselves waits for the first frame (widgets/AfterFirstFrame); a
    // screenshot shows them as soon as they have it, as before.
    if (options.screenshot.isEmpty())
        AfterFirstFrame::hold();
    AppDelegate delegate;
    delegate.awakeFromNib();
    delegate.applicationDidFinishLaunching();
    if (options.tool >= 0) {
        delegate.leftViewCtl()->setSelectCellWithID(options.tool);
        ViewMan::returnViewMan()->showView(options.tool);
    }
    if (options.panel)
        delegate.statusBarView()->clicked();
    new FirstFrameProbe(delegate.window(), [&] { // owned by the window
        if (options.firstFrame) {
            std::fprintf(stderr, "first frame: %lld ms\n", static_cast<long long>(sinceStart.elapsed()));
            std::fflush(stderr);
            if (options.quitAfterFirstFrame) {
                QCoreApplication::quit();
                return;
            }
        }
        AfterFirstFrame::release();
        // What the start built and dropped (and the lists the tools read now) goes back.
        platform::returnFreedMemorySoon();
    });
    // A window that is never painted (a display that does not show it) does not hold the tools back.
    QTimer::singleShot(kStartWorkAtLatestMs, &app, [] { AfterFirstFrame::release(); });

    if (!options.screenshot.isEmpty()) {
        int status = 0;
        QTimer::singleShot(300, &app, [&] {
            QWidget* shown = options.panel ? static_cast<QWidget*>(delegate.statusBarView()->statusView())
                                           : delegate.window();
            const QPixmap shot = shown->grab();
            if (!shot.save(options.screenshot, "PNG")) {
                std::fprintf(stderr, "brindlemac: cannot write %s\n", qPrintable(options.screenshot));
                status = 1;
            }
            app.exit(status);
        });
        return app.exec() == 0 ? status : 1;
    }
    return app.exec();
}

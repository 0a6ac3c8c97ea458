// The disk manager's screen refresh on this machine (offscreen): the time from a refresh request
// to the published, drawn list, over the platform's own `diskutil` (the resource folder's on
// Linux), or over the one in FOLDER when given.
//
//   build/bench/disks/bench_disks_screen [FOLDER] [RUNS]

#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "platform/PlatformFactory.h"
#include "tools/disk/DiskTimer.h"
#include "tools/disk/DiskViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + "/.config"));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    auto p = platform::makePlatform(QStringLiteral("linux"), {}, nullptr);
    if (!folder.isEmpty())
        p->setCommands(std::make_unique<platform::CommandPath>(QStringList{folder, "/usr/bin", "/bin"}));
    platform::Platform::install(std::move(p));
    // The busy flags are cleared between runs, not by their timers.
    QList<std::function<void()>> timers;
    DiskTimer::setScheduler([&](int, std::function<void()> work) { timers.append(std::move(work)); });

    QWidget parent;
    parent.resize(900, 600);
    DiskViewController controller(&parent);
    QEventLoop loop;
    QObject::connect(&controller, &DiskViewController::volumesUpdated, &loop, &QEventLoop::quit);
    loop.exec(); // the first list
    parent.show();

    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        for (const auto& t : std::exchange(timers, {}))
            t();
        QElapsedTimer clock;
        clock.start();
        controller.getallVolumes();
        loop.exec();
        controller.tableView()->viewport()->repaint();
        ms << clock.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("screen refresh, %d volumes, %d runs: median %.1f ms, min %.1f ms, max %.1f ms\n",
                int(controller.allVolumeArr().size()), runs, ms[ms.size() / 2], ms.first(), ms.last());
    return 0;
}

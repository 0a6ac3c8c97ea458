// The uninstaller's application segment on a made-up Linux desktop: 500 desktop entries owned by
// packages of a 2,000-package dpkg status file (ownership answered by a fake dpkg-query that
// reads a table, as quick as the real one on a warm cache). Measures, on the screen itself
// (offscreen): time to the first row, time to the end of the scan, and the longest stall of the
// UI thread while the scan runs and every row's size is filled (a 2 ms timer probe).
//
//   build/bench/uninstaller/bench_uninstaller

#include "platform/CommandPath.h"
#include "platform/Platform.h"
#include "platform/PlatformFactory.h"
#include "platform/linux/LinuxAppInventory.h"
#include "tools/uninstall/UninstallTableModel.h"
#include "tools/uninstall/UninstallViewController.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void write(const QString& path, const QByteArray& data, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    f.close();
    if (executable)
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString root = dir.path();
    qputenv("HOME", QFile::encodeName(root + "/home"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/home/.local/share"));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/home/.config"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/home/.cache"));
    QApplication app(argc, argv);

    // 2,000 packages, the first 500 with a desktop entry and a 1 MB file of their own.
    QByteArray status, owners;
    for (int i = 0; i < 2000; ++i) {
        const QByteArray name = "package" + QByteArray::number(i);
        status += "Package: " + name +
                  "\nStatus: install ok installed\nPriority: optional\nInstalled-Size: " +
                  QByteArray::number(100 + i) + "\nVersion: 1." + QByteArray::number(i) +
                  "\nDepends: libc6 (>= 2.34), package" + QByteArray::number((i + 1) % 2000) + "\n\n";
        if (i < 500) {
            const QString entry = root + "/usr/share/applications/app" + QString::number(i) + ".desktop";
            write(entry, "[Desktop Entry]\nType=Application\nName=Application " + QByteArray::number(i) +
                             "\nExec=app" + QByteArray::number(i) + "\nIcon=app\n");
            owners += entry.toUtf8() + '\t' + name + '\n';
        }
    }
    write(root + "/var/lib/dpkg/status", status);
    write(root + "/owners", owners);
    write(root + "/bin/dpkg-query",
          "#!/bin/sh\nwhile [ \"$1\" != -- ]; do shift; done; shift\n"
          "printf '%s\\n' \"$@\" | awk -F'\\t' 'NR==FNR{o[$1]=$2;next} ($0 in o){print o[$0]\": \"$0}' '" +
              root.toUtf8() + "/owners' -\n",
          true);

    QString error;
    auto platform = platform::makePlatform("linux", QString(), &error);
    const auto roots = platform::LinuxAppInventory::Roots::below(root);
    platform->setCommands(
        std::make_unique<platform::CommandPath>(QStringList{root + "/bin", "/usr/bin", "/bin"}));
    platform->setAppInventory(std::make_unique<platform::LinuxAppInventory>(*platform, roots));
    platform::Platform::install(std::move(platform));

    QWidget window;
    window.resize(900, 600);
    auto* screen = new UninstallViewController(&window, false);
    window.show();

    // The probe: a 2 ms timer; any gap well beyond it is time the UI thread was busy.
    QElapsedTimer clock, probe;
    qint64 longestStall = 0, firstRow = -1, scanEnd = -1, sizesDone = -1;
    QTimer timer;
    timer.setInterval(2);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        longestStall = std::max(longestStall, probe.elapsed());
        probe.restart();
    });
    QObject::connect(screen->model(), &QAbstractItemModel::rowsInserted, [&] {
        if (firstRow < 0)
            firstRow = clock.elapsed();
    });
    QSet<const AMAppItem*> filled;
    auto allFilled = [&] {
        if (scanEnd >= 0 && sizesDone < 0 && filled.size() == screen->model()->rowCount()) {
            sizesDone = clock.elapsed();
            app.quit();
        }
    };
    QObject::connect(screen, &UninstallViewController::scanFinished, [&] {
        scanEnd = clock.elapsed();
        // Every row asks for its size, a page of 15 rows per frame, as a table scrolled through
        // to the end would.
        auto* pager = new QTimer(&app);
        pager->setInterval(16);
        QObject::connect(pager, &QTimer::timeout, [&, pager, row = 0]() mutable {
            for (const int end = row + 15; row < end && row < screen->model()->rowCount(); ++row)
                screen->model()->data(screen->model()->index(row, UninstallTableModel::Size),
                                      Qt::DisplayRole);
            if (row >= screen->model()->rowCount())
                pager->stop();
        });
        pager->start();
        allFilled();
    });
    QObject::connect(screen, &UninstallViewController::sizeFilled, [&](const AMAppItemPtr& item) {
        filled.insert(item.get());
        allFilled();
    });
    QTimer::singleShot(30000, &app, &QApplication::quit);
    clock.start();
    probe.start();
    timer.start();
    screen->begimScanFile();
    app.exec();

    std::printf("rows: %d\nfirst row: %lld ms (goal < 100)\nscan complete: %lld ms (goal < 1000)\n"
                "all sizes filled (scrolled through at 15 rows a frame): %lld ms\nlongest UI-thread stall: "
                "%lld ms (goal < 50)\n",
                screen->model()->rowCount(), firstRow, scanEnd, sizesDone, longestStall);
    const bool ok = firstRow >= 0 && firstRow < 100 && scanEnd >= 0 && scanEnd < 1000 && longestStall < 50;
    delete screen;
    return ok ? 0 : 1;
}

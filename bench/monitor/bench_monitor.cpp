// The cost of the live readings: runs N sampling cycles of the shared sampler back to back
// (processor ticks, memory counters, battery report, the log lines they write) and reports the
// processor time one cycle takes, and what that is as a share of one core at one cycle every
// 2 seconds. Waiting is not counted: only the process's own user + system time.
//
//   bench_monitor [CYCLES]    (default 2000)

#include "base/Log.h"
#include "monitor/GetSystemInfo.h"
#include "platform/Platform.h"
#include "tools/disk/CSMARTAttribute.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <cstdio>
#include <sys/resource.h>
#include <syslog.h>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? qMax(1, atoi(argv[1])) : 2000;
    // The application logs every cycle to the system log; keep that cost, drop the terminal copy.
    Log::setSink([](const QString& line) { syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData()); });

    GetSystemInfo* info = GetSystemInfo::shareInstall();
    QEventLoop loop;
    QObject::connect(info, &GetSystemInfo::sampled, &loop, &QEventLoop::quit);
    info->getInfo(); // warm-up: primes the tick table and the caches
    loop.exec();

    QElapsedTimer wall;
    wall.start();
    const double before = cpuSeconds();
    for (int i = 0; i < cycles; ++i) {
        info->getInfo();
        loop.exec();
    }
    const double perCycle = (cpuSeconds() - before) / cycles;
    std::printf("monitor: %d cycles, %.1f us processor time per cycle (%.1f us wall)\n", cycles, perCycle * 1e6,
                double(wall.nsecsElapsed()) / 1e3 / cycles);
    std::printf("monitor: one cycle every 2 s costs %.4f%% of one core\n", perCycle / 2.0 * 100.0);
    std::printf("monitor: last readings cpu %s, memory %s, battery %s %s\n", qPrintable(info->cpuB()),
                qPrintable(info->memoryB()), qPrintable(info->batteryB()), qPrintable(info->batteryT()));

    // The process manager adds a drive-temperature read every 60 s.
    CSMARTAttribute smart;
    const double s0 = cpuSeconds();
    smart.GetSmartAttribute(QStringLiteral("disk0"));
    std::printf("monitor: one drive-health read (%s): %.1f us processor time\n", qPrintable(smart.source()),
                (cpuSeconds() - s0) * 1e6);

    // And the process manager's application check every 3 s: one scan of /proc and the desktop entries.
    platform::current().workspace().launchedApplications(); // reads the desktop entries once
    const int scans = 50;
    const double p0 = cpuSeconds();
    qsizetype found = 0;
    for (int i = 0; i < scans; ++i)
        found = platform::current().workspace().launchedApplications().size();
    const double perScan = (cpuSeconds() - p0) / scans;
    std::printf("monitor: application check %.1f us processor time (%lld applications), every 3 s %.4f%% of one core\n",
                perScan * 1e6, qint64(found), perScan / 3.0 * 100.0);
    return 0;
}

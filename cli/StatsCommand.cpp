// brindle stats [--json]: one sample of the live readings, CPU load measured over one second.

#include "app/Log.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "monitor/GetSystemInfo.h"

#include <QEventLoop>
#include <QTimer>

#include <syslog.h>

namespace {

const CliCommand& statsCommand()
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, "stats") == 0)
            return c;
    Q_UNREACHABLE();
}

// Runs one sampling cycle and waits for its CPU and memory step to land.
void sampleOnce(GetSystemInfo* info)
{
    QEventLoop loop;
    QObject::connect(info, &GetSystemInfo::sampled, &loop, &QEventLoop::quit);
    info->getInfo();
    loop.exec();
}

} // namespace

// The sampler's per-cycle log lines belong in the system log, not on the terminal.
void cliLogToSyslogOnly()
{
    Log::setSink([](const QString& line) { syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData()); });
}

int runStats(const QStringList& args)
{
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else
            return cliUsageError(statsCommand(), QStringLiteral("unexpected argument %1").arg(a));
    }
    cliLogToSyslogOnly();
    GetSystemInfo* info = GetSystemInfo::shareInstall();
    sampleOnce(info); // primes the processor ticks
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec();
    sampleOnce(info);

    const QList<QPair<const char*, QString>> fields = {
        {"cpuB", info->cpuB()}, {"memoryB", info->memoryB()}, {"batteryB", info->batteryB()}, {"batteryT", info->batteryT()}};
    if (json) {
        JsonWriter w;
        w.beginObject();
        for (const auto& [key, value] : fields)
            if (!value.isNull())
                w.key(key).value(value);
        w.endObject();
        cliWrite(w.data() + '\n');
    } else {
        QByteArray out;
        for (const auto& [key, value] : fields)
            if (!value.isNull())
                out += QByteArray(key).leftJustified(10) + value.toUtf8() + '\n';
        cliWrite(out);
    }
    return 0;
}

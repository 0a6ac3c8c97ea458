// brindle stats [--json]: one sample of the live readings, CPU load measured over one second.
// brindle smart [NAME] [--json]: temperature, power-on hours and power-cycle count of a drive.

#include "base/Log.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "monitor/GetSystemInfo.h"
#include "tools/disk/CSMARTAttribute.h"

#include <QEventLoop>
#include <QTimer>

#include <syslog.h>

namespace {

// Both commands reject bad arguments before taking a reading, then move the log off the terminal,
// gather their values and pass one finished buffer to cliWrite, as JSON or as padded text.
// runStats takes two cycles from the shared GetSystemInfo, waiting in local event loops, so it
// needs a running Qt application. runSmart asks a reader of its own once, and its exit status
// tells whether a source answered. The lookup here only supplies the command entry for usage
// errors, and the name passed must be in cliCommands().
const CliCommand& command(const char* name)
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, name) == 0)
            return c;
    Q_UNREACHABLE();
}

// The readers' log lines belong in the system log, not on the terminal (a sink already set stays).
void logToSyslogOnly()
{
    Log::Sink previous =
        Log::setSink([](const QString& line) { syslog(LOG_USER | LOG_NOTICE, "%s", line.toUtf8().constData()); });
    // setSink() has already replaced the earlier sink by now, so keeping that one means putting it
    // back.
    if (previous)
        Log::setSink(std::move(previous));
}

// Runs one sampling cycle and waits for its CPU and memory step to land.
void sampleOnce(GetSystemInfo* info)
{
    QEventLoop loop;
    // This signal is the only way out of the loop, with no timeout. A quit() before exec() is
    // lost, so the signal must arrive once the loop runs.
    QObject::connect(info, &GetSystemInfo::sampled, &loop, &QEventLoop::quit);
    info->getInfo();
    loop.exec();
}

} // namespace

int runStats(const QStringList& args)
{
    bool json = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else
            return cliUsageError(command("stats"), QStringLiteral("unexpected argument %1").arg(a));
    }
    logToSyslogOnly();
    GetSystemInfo* info = GetSystemInfo::shareInstall();
    sampleOnce(info); // primes the processor ticks
    // Waiting in an event loop instead of sleeping lets timers and queued events go on between the
    // two samples.
    QEventLoop wait;
    QTimer::singleShot(1000, &wait, &QEventLoop::quit);
    wait.exec();
    sampleOnce(info);

    // Read only after the second sample. The order here is the output order, and a null string
    // drops its line or key in both formats.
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

int runSmart(const QStringList& args)
{
    bool json = false;
    QString name;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1Char('-')) || !name.isEmpty())
            return cliUsageError(command("smart"), QStringLiteral("unexpected argument %1").arg(a));
        else
            name = a;
    }
    // Done before the default is chosen: "/dev/sda" becomes "sda", while a bare "/dev/" becomes
    // empty and ends up as "disk0".
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    if (name.isEmpty())
        name = QStringLiteral("disk0");
    logToSyslogOnly();
    CSMARTAttribute reader;
    reader.GetSmartAttribute(name);
    const QString source = reader.source();
    // A reason is also fetched when a source answered but the temperature is 0.
    const QString reason = source == QLatin1String("none") || reader.GetTemperature() == 0 ? reader.reason() : QString();
    if (json) {
        JsonWriter w;
        w.beginObject();
        w.key("device").value(name);
        if (!reader.deviceName().isEmpty())
            w.key("systemDevice").value(QStringLiteral("/dev/") + reader.deviceName());
        w.key("temperature").value(qint64(reader.GetTemperature()));
        w.key("powerOnHours").value(quint64(reader.GetPowerOnHour()));
        w.key("powerCycleCount").value(quint64(reader.GetPowerCycleCount()));
        w.key("source").value(source);
        if (!reason.isEmpty())
            w.key("reason").value(reason);
        w.endObject();
        cliWrite(w.data() + '\n');
    } else {
        QByteArray out;
        auto line = [&](const char* key, const QString& value) { out += QByteArray(key).leftJustified(17) + value.toUtf8() + '\n'; };
        line("device", reader.deviceName().isEmpty() ? name : QStringLiteral("%1 (/dev/%2)").arg(name, reader.deviceName()));
        line("temperature", QStringLiteral("%1°C").arg(reader.GetTemperature()));
        line("powerOnHours", QString::number(reader.GetPowerOnHour()));
        line("powerCycleCount", QString::number(reader.GetPowerCycleCount()));
        line("source", source);
        if (!reason.isEmpty())
            line("reason", reason);
        cliWrite(out);
    }
    // A temperature of 0 alone does not fail the command, and the output has been written in
    // either case.
    return source == QLatin1String("none") ? 1 : 0;
}

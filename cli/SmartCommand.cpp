// brindle smart [NAME] [--json]: temperature, power-on hours and power-cycle count of a drive.

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tools/disk/CSMARTAttribute.h"

// Reads one drive through a local CSMARTAttribute and prints the result as a JSON object or as
// padded lines. The declaration borrows the log redirection defined with the stats command, which
// must run before the reader so that its log lines stay off the terminal. GetSmartAttribute() has
// to come before the getters, since they report what it found.
void cliLogToSyslogOnly();

namespace {

const CliCommand& smartCommand()
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, "smart") == 0)
            return c;
    Q_UNREACHABLE();
}

} // namespace

int runSmart(const QStringList& args)
{
    bool json = false;
    QString name;
    // Repeating --json is harmless, but a second name or any other argument starting with a dash
    // is a usage error.
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1Char('-')) || !name.isEmpty())
            return cliUsageError(smartCommand(), QStringLiteral("unexpected argument %1").arg(a));
        else
            name = a;
    }
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    if (name.isEmpty())
        name = QStringLiteral("disk0");
    cliLogToSyslogOnly();
    CSMARTAttribute reader;
    reader.GetSmartAttribute(name);
    const QString source = reader.source();
    const QString reason = source == QLatin1String("none") || reader.GetTemperature() == 0 ? reader.reason() : QString();
    if (json) {
        JsonWriter w;
        w.beginObject();
        w.key("device").value(name);
        // "device" is the name asked for; the reader's own device name is added only when it has
        // one.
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
        // Keys are padded to 17 columns, so the longest, "powerCycleCount" with 15 characters,
        // still leaves two spaces before its value.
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
    // Scripts can rely on status 1 meaning that no source gave readings, although the fields are
    // still printed.
    return source == QLatin1String("none") ? 1 : 0;
}

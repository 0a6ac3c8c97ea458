// brindle toggles [--json]
// brindle toggles NAME on|off
//
// Lists the nine quick-action switches with their states as the system reports them, or brings
// one to the wanted state. Keep-awake lasts only while the program that asked for it runs, so it
// is listed but cannot be set from here; the screen saver is never "on" and "on" starts it.

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tools/toggles/SystemToggles.h"

namespace {

const CliCommand& command()
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, "toggles") == 0)
            return c;
    Q_UNREACHABLE();
}

struct Row {
    QString name;
    bool on = false;
    QString reason;
};

int list(bool json)
{
    SystemToggles toggles;
    QList<Row> rows;
    for (int i = 0; i < SystemToggles::kCount; ++i) {
        const auto toggle = SystemToggles::Toggle(i);
        Row row{SystemToggles::name(toggle), false, toggles.unavailableReason(toggle)};
        if (row.reason.isEmpty())
            row.on = toggle == SystemToggles::DarkMode ? toggles.isDarkAppearance() : toggles.state(toggle);
        rows << row;
    }
    if (json) {
        JsonWriter w;
        w.beginObject().key("toggles").beginArray();
        for (const Row& row : rows) {
            w.beginObject();
            w.key("name").value(row.name);
            w.key("state").value(row.on ? "on" : "off");
            w.key("available").value(row.reason.isEmpty());
            w.key("reason").value(row.reason);
            w.endObject();
        }
        w.endArray().endObject();
        cliWrite(w.data() + '\n');
        return 0;
    }
    QByteArray out;
    for (const Row& row : rows) {
        out += row.name.toUtf8().leftJustified(16) + ' ';
        out +=
            row.reason.isEmpty() ? QByteArray(row.on ? "on" : "off") : "unavailable: " + row.reason.toUtf8();
        out += '\n';
    }
    cliWrite(out);
    return 0;
}

} // namespace

int runToggles(const QStringList& args)
{
    if (args.isEmpty())
        return list(false);
    if (args.size() == 1 && args.first() == QLatin1String("--json"))
        return list(true);
    if (args.size() != 2)
        return cliUsageError(command(), QStringLiteral("expected NAME on|off or --json"));
    const std::optional<SystemToggles::Toggle> toggle = SystemToggles::fromName(args[0]);
    if (!toggle)
        return cliUsageError(command(), QStringLiteral("unknown switch '%1'").arg(args[0]));
    if (args[1] != QLatin1String("on") && args[1] != QLatin1String("off"))
        return cliUsageError(command(), QStringLiteral("expected on or off, not '%1'").arg(args[1]));
    SystemToggles toggles;
    QString error;
    if (!toggles.turn(*toggle, args[1] == QLatin1String("on"), &error)) {
        std::fprintf(stderr, "brindle: %s: %s\n", args[0].toUtf8().constData(), error.toUtf8().constData());
        return 1;
    }
    return 0;
}

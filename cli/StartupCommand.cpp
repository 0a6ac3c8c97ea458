// brindle startup [--json] | --add PATH | --remove PATH: the user's login items, one per distinct
// path in the list's order; adds one, or removes every entry with a path (exit status 1 when no
// entry had it).

#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "platform/Platform.h"
#include "tools/startup/ASLoginStartItem.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Parses the arguments into at most one change, then works on the platform's login item list: it
// adds a path, removes a path, or prints a snapshot turned into rows. Paths are made absolute and
// checked as text during parsing, before the list is touched. A successful change prints nothing,
// and failures go to standard error with status 1.
const CliCommand& startupCommand()
{
    for (const CliCommand& c : cliCommands()) {
        if (qstrcmp(c.name, "startup") == 0)
            return c;
    }
    Q_UNREACHABLE();
}

// Carries the kind and source that the text form leaves out, but not the note.
QByteArray json(const QList<ASLoginStartItemPtr>& rows)
{
    JsonWriter w;
    w.beginObject().key("items").beginArray();
    for (const ASLoginStartItemPtr& r : rows) {
        w.beginObject();
        w.key("name").value(r->name);
        w.key("path").value(r->path);
        w.key("kind").value(r->subName);
        w.key("source").value(r->source);
        w.key("enabled").value(r->enabled);
        w.endObject();
    }
    w.endArray().endObject();
    return w.data() + '\n';
}

QByteArray text(const QList<ASLoginStartItemPtr>& rows)
{
    QByteArray out;
    for (const ASLoginStartItemPtr& r : rows) {
        // Both state words are padded to five characters, so the names line up.
        out += (r->enabled ? "on   " : "off  ") + r->name.toUtf8() + "  " + r->path.toUtf8();
        if (!r->note.isEmpty())
            out += "  (" + r->note.toUtf8() + ')';
        out += '\n';
    }
    return out;
}

// Login items are desktop entries, whose text is UTF-8: a path that is not cannot be one.
bool absolute(const QString& argument, QString* path)
{
    // A relative argument is resolved first, so the list is given absolute paths both for adding
    // and for removing.
    const QByteArray bytes = cliAbsolutePath(argument);
    if (cliPathAsText(bytes, path))
        return true;
    std::fprintf(stderr, "brindle: startup: a login item's path must be UTF-8: %s\n", bytes.constData());
    return false;
}

} // namespace

int runStartup(const QStringList& args)
{
    bool asJson = false;
    QString add, remove;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            asJson = true;
        } else if ((a == QLatin1String("--add") || a == QLatin1String("--remove")) && i + 1 < args.size() &&
                   !args[i + 1].isEmpty() && add.isEmpty() && remove.isEmpty()) {
            // The increment consumes the path, so the loop does not see it as an argument.
            // absolute() has already printed its message when it fails.
            if (!absolute(args[++i], a == QLatin1String("--add") ? &add : &remove))
                return 1;
        } else {
            // Also reached by --add or --remove with a missing or empty path, and by a second
            // change after the first: "--add a --remove b" is refused.
            return cliUsageError(startupCommand(), QStringLiteral("startup: unexpected argument %1").arg(a));
        }
    }
    platform::LoginItems& list = platform::current().loginItems();
    if (!add.isEmpty()) {
        if (list.insertItem(add))
            return 0;
        std::fprintf(stderr, "brindle: startup: could not add %s\n", add.toUtf8().constData());
        return 1;
    }
    if (!remove.isEmpty()) {
        // The call returns how many entries went, so zero means the path was not listed.
        if (list.removeItemsWithPath(remove) > 0)
            return 0;
        std::fprintf(stderr, "brindle: startup: no login item with the path %s\n",
                     remove.toUtf8().constData());
        return 1;
    }
    const QList<ASLoginStartItemPtr> rows = ASLoginStartItem::itemsFromList(list.snapshot());
    cliWrite(asJson ? json(rows) : text(rows));
    return 0;
}

// brindle apps [--segment apps|widgets|plugins] [--json]: the uninstaller's inventory of one
// segment, with sizes. brindle related PATH... [--json]: each item with the files it left
// elsewhere, as the uninstall confirmation groups them. Both only read.

#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "common/CommUti.h"
#include "platform/Platform.h"
#include "tools/uninstall/RelatedAppFilesScanner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Looks the command up by exact name, for the usage errors below. The name must be in the table of
// cliCommands(): reaching Q_UNREACHABLE() is undefined behaviour, so renaming "apps" or "related"
// there means changing the literals here too.
const CliCommand& commandNamed(const char* name)
{
    for (const CliCommand& c : cliCommands()) {
        if (qstrcmp(c.name, name) == 0)
            return c;
    }
    Q_UNREACHABLE();
}

// Keeps the size as a number so that the JSON can give both the raw byte count and the formatted
// text.
struct Row {
    AMAppItemPtr item;
    quint64 bytes = 0;
};

QList<Row> inventory(int segment)
{
    QList<Row> rows;
    // The lambda fills the local list by reference, so the walk has to deliver its items before it
    // returns. System applications are dropped before sizeOf() is asked about them; in segments 1
    // and 2 they stay, and the JSON marks them under "system".
    RelatedAppFilesScanner::walkSegment(segment, [&](const AMAppItemPtr& item) {
        if (segment == 0 && item->isSystemApp)
            return; // never listed, as on the screen
        rows.append({item, platform::current().appInventory().sizeOf(item->origin)});
    });
    return rows;
}

QByteArray appsJson(const QList<Row>& rows)
{
    JsonWriter w;
    w.beginObject().key("apps").beginArray();
    for (const Row& r : rows) {
        const AMAppItem& i = *r.item;
        w.beginObject();
        w.key("name").value(i.name);
        w.key("id").value(i.bundleID);
        w.key("version").value(i.bundleVersion);
        w.key("path").value(QFile::encodeName(i.path()));
        w.key("kind").value(platform::installerKind(i.origin.installer));
        w.key("bytes").value(r.bytes);
        w.key("size").value(CommUti::convertVolSpace(r.bytes));
        w.key("system").value(i.isSystemApp);
        w.endObject();
    }
    w.endArray().endObject();
    return w.data() + '\n';
}

QByteArray appsText(const QList<Row>& rows)
{
    QByteArray out;
    for (const Row& r : rows) {
        const AMAppItem& i = *r.item;
        // Pads to 12 bytes, not characters: a six-byte size gets six spaces in front, and one
        // longer than 12 is kept whole and pushes the name to the right.
        out += CommUti::convertVolSpace(r.bytes).toUtf8().rightJustified(12) + "  " + i.name.toUtf8();
        if (!i.bundleVersion.isEmpty())
            out += " " + i.bundleVersion.toUtf8();
        out += "  [" + platform::installerKind(i.origin.installer).toUtf8() + "]  " +
               QFile::encodeName(i.path()) + '\n';
    }
    out += QByteArray::number(rows.size()) + " items\n";
    return out;
}

// The record the inventory gives for a path (it knows the installer), else what the path is.
AMAppItemPtr recordFor(const QString& path)
{
    AMAppItemPtr match;
    // Segments are tried in order and the first match ends the search, so a path found in segment
    // 0 is not looked for in 1 or 2.
    for (int segment = 0; segment < 3 && !match; ++segment) {
        // One state is shared by the folders of a segment and starts afresh for the next segment.
        platform::WalkState state;
        for (const QString& folder : platform::current().appInventory().segmentPaths(segment)) {
            // Skips folders that cannot hold the path, to save walking them. A folder ending in
            // "/applications" is walked whatever the path, because the match is made on
            // item->path(), and a record found there with a path elsewhere would otherwise be
            // missed.
            if (!path.startsWith(folder + QLatin1Char('/')) &&
                !folder.endsWith(QLatin1String("/applications")))
                continue;
            // A match does not stop the walk of this folder; the !match test keeps the first one
            // when several records have the same path.
            RelatedAppFilesScanner::walkFolder(segment, folder, state, [&](const AMAppItemPtr& item) {
                if (!match && item->path() == path)
                    match = item;
            });
            if (match)
                break;
        }
    }
    return match ? match : RelatedAppFilesScanner::getAppItemWithFilePath(path, true);
}

} // namespace

int runApps(const QStringList& args)
{
    bool asJson = false;
    int segment = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            asJson = true;
        } else if (a == QLatin1String("--segment") && i + 1 < args.size()) {
            // Taking the value here advances i, so the loop does not read it as an argument of its
            // own. A closing --segment without a value fails the size test above and is reported
            // as unexpected.
            const QString s = args[++i];
            segment = s == QLatin1String("apps")      ? 0
                      : s == QLatin1String("widgets") ? 1
                      : s == QLatin1String("plugins") ? 2
                                                      : -1;
            if (segment < 0)
                return cliUsageError(commandNamed("apps"), QStringLiteral("apps: unknown segment %1").arg(s));
        } else {
            return cliUsageError(commandNamed("apps"), QStringLiteral("apps: unexpected argument %1").arg(a));
        }
    }
    const QList<Row> rows = inventory(segment);
    cliWrite(asJson ? appsJson(rows) : appsText(rows));
    return 0;
}

int runRelated(const QStringList& args)
{
    bool asJson = false;
    QStringList paths;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            asJson = true;
        else if (a.startsWith(QLatin1String("--")))
            return cliUsageError(commandNamed("related"),
                                 QStringLiteral("related: unexpected argument %1").arg(a));
        else {
            // All arguments are turned into paths before any is scanned. Going through the exact
            // bytes lets a name that is not UTF-8 be refused here, since the uninstaller's records
            // hold paths as text.
            const QByteArray bytes = cliAbsolutePath(a);
            QString path;
            if (!cliPathAsText(bytes, &path)) {
                std::fprintf(stderr, "brindle: related: not supported for names that are not UTF-8: %s\n",
                             bytes.constData());
                return 1;
            }
            paths << path;
        }
    }
    if (paths.isEmpty())
        return cliUsageError(commandNamed("related"), QStringLiteral("related: missing PATH"));
    // Both outputs are gathered in full and one is written at the end. If the second of three
    // paths does not exist, the command returns 1 and prints nothing on standard output for the
    // first.
    JsonWriter w;
    QByteArray text;
    w.beginObject().key("groups").beginArray();
    for (const QString& path : paths) {
        // exists() follows links and is false for one whose target is gone; the isSymLink() test
        // still accepts such a link as an item.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) {
            std::fprintf(stderr, "brindle: related: no such item: %s\n", QFile::encodeName(path).constData());
            return 1;
        }
        // The group must not be empty: its first entry gives the title and the alsoRemoves list,
        // and is itself listed among the paths.
        const QList<AMAppItemPtr> group = RelatedAppFilesScanner::relatedFilesToApplication(recordFor(path));
        w.beginObject();
        w.key("title").value(group.first()->name);
        w.key("paths").beginArray();
        text += group.first()->name.toUtf8() + '\n';
        for (const AMAppItemPtr& item : group) {
            w.value(QFile::encodeName(item->path()));
            text +=
                "  " + item->size.toUtf8().rightJustified(12) + "  " + QFile::encodeName(item->path()) + '\n';
        }
        w.endArray();
        // Only the text output carries this line; a JSON group has just its title and paths.
        if (!group.first()->alsoRemoves.isEmpty())
            text += "  removing it also removes: " +
                    group.first()->alsoRemoves.join(QStringLiteral(", ")).toUtf8() + '\n';
        w.endObject();
    }
    w.endArray().endObject();
    cliWrite(asJson ? w.data() + '\n' : text);
    return 0;
}

// brindle shred [--level N] PATH...
//
// Erases the given files and folders with the shredder's engine, as the screen does: N is a level
// of the level menu (0..7; default: the stored level). One line per given path with its final
// state ("Erased", "Failed", "Partly erased", "Only the link was removed", "Only this name was
// removed: other names use its data", "Removed: other names keep some of its data"), a tab and the
// path; why an entry was not erased goes to standard error. Exit status 0 only when every path was erased.

#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "tools/shredder/EraseLevel.h"
#include "tools/shredder/RemoveFileAndFolder.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>

#include <optional>

namespace {

const CliCommand& command()
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, "shred") == 0)
            return c;
    Q_UNREACHABLE();
}

struct Waiter : RemoveFileAndFolderDelegate {
    QEventLoop loop;
    std::optional<FileObjList> processed;
    void removeObjEnd(const FileObjList& list) override
    {
        processed = list;
        loop.quit();
    }
};

} // namespace

int runShred(const QStringList& args)
{
    std::optional<int> level;
    QStringList paths;
    bool options = true;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (options && a == QLatin1String("--")) {
            options = false;
        } else if (options && (a == QLatin1String("--level") || a.startsWith(QLatin1String("--level=")))) {
            QString value;
            if (a.contains(QLatin1Char('=')))
                value = a.section(QLatin1Char('='), 1);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return cliUsageError(command(), QStringLiteral("--level: missing value"));
            bool ok = false;
            const int tag = value.toInt(&ok);
            if (!ok || tag < 0 || tag >= EraseLevel::kCount)
                return cliUsageError(command(),
                                     QStringLiteral("--level: expected 0 to %1").arg(EraseLevel::kCount - 1));
            level = tag;
        } else if (options && a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return cliUsageError(command(), QStringLiteral("unknown option %1").arg(a));
        } else {
            paths << a;
        }
    }
    if (paths.isEmpty())
        return cliUsageError(command(), QStringLiteral("no path given"));

    FileObjList records;
    QByteArray out;
    bool allErased = true;
    for (const QString& given : std::as_const(paths)) {
        // The exact bytes given: a name that is not UTF-8 reaches the very file it names.
        const QByteArray path = given.isEmpty() ? QByteArray() : cliAbsolutePath(given);
        FileObjPtr record = path.isEmpty() ? nullptr : FileObj::fileObjWithBytes(path);
        if (!record) {
            std::fprintf(stderr, "brindle: %s: empty path\n", cliBytes(given).constData());
            out += "Failed\t" + cliBytes(given) + '\n';
            allErased = false;
            continue;
        }
        const bool listed = std::any_of(records.cbegin(), records.cend(),
                                        [&](const FileObjPtr& r) { return r->path == record->path; });
        if (!listed)
            records.append(record);
    }

    Waiter waiter;
    RemoveFileAndFolder engine;
    engine.setDelegate(&waiter);
    if (level)
        engine.setEraserTimes(EraseLevel::passCount(*level));
    engine.benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(records));
    if (!waiter.processed)
        waiter.loop.exec();

    for (const FileObjPtr& entry : std::as_const(*waiter.processed))
        if (!entry->note.isEmpty())
            std::fprintf(stderr, "brindle: %s: %s\n", entry->pathBytes().constData(),
                         entry->note.toUtf8().constData());
    for (const FileObjPtr& record : RemoveFileAndFolder::checkErased(records, *waiter.processed)) {
        allErased = allErased && RemoveFileAndFolder::isErased(record);
        out += record->failStr.toUtf8() + '\t' + record->path + '\n';
    }
    cliWrite(out);
    return allErased ? 0 : 1;
}

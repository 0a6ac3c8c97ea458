// brindle duplicates DIR [--hidden] [--system] [--json]
//
// Runs the duplicate finder on DIR (every non-empty file is a candidate) and prints its groups
// in the order of the results screen: bundle groups, then file groups, each copy's absolute path.

#include "app/CommUti.h"
#include "app/Log.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tools/duplicates/DuplicateFilesOpt.h"

#include <QDir>
#include <QFileInfo>

namespace {

const CliCommand& command()
{
    for (const CliCommand& c : cliCommands())
        if (QLatin1String(c.name) == QLatin1String("duplicates"))
            return c;
    static const CliCommand fallback{"duplicates", "duplicates DIR [--hidden] [--system] [--json]", "",
                                     nullptr};
    return fallback;
}

} // namespace

int runDuplicates(const QStringList& args);

int runDuplicates(const QStringList& args)
{
    bool hidden = false;
    bool system = false;
    bool json = false;
    QString dir;
    for (const QString& a : args) {
        if (a == QLatin1String("--hidden"))
            hidden = true;
        else if (a == QLatin1String("--system"))
            system = true;
        else if (a == QLatin1String("--json"))
            json = true;
        else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-"))
            return cliUsageError(command(), QStringLiteral("unknown option %1").arg(a));
        else if (dir.isEmpty())
            dir = a;
        else
            return cliUsageError(command(), QStringLiteral("more than one folder given"));
    }
    if (dir.isEmpty())
        return cliUsageError(command(), QStringLiteral("missing folder"));
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(dir));
    if (!QFileInfo(absolute).isDir())
        return cliUsageError(command(), QStringLiteral("not a folder: %1").arg(dir));
    if (!QFileInfo(absolute).isReadable()) {
        std::fprintf(stderr, "brindle: cannot read %s\n", absolute.toUtf8().constData());
        return 1;
    }

    // One log line per candidate is for the app's diagnostics, not for a script's terminal.
    const Log::Sink previous = Log::setSink([](const QString&) {});
    DuplicateFilesOpt finder;
    finder.setSearchOption(hidden, system);
    finder.beginSearchAtPath(QFile::encodeName(absolute), 0);
    TreeNode::Ptr root;
    const bool found = finder.getDuplicateFiles(root);
    Log::setSink(previous);
    if (!found)
        return 1;

    JsonWriter writer;
    QByteArray text;
    if (json)
        writer.beginObject().key("groups").beginArray();
    bool firstGroup = true;
    for (const TreeNode::Ptr& group : root->children()) {
        const SimpleNodeData* g = simpleData(group);
        const QList<TreeNode::Ptr> leaves = group->children();
        if (json) {
            // A file whose name ends in ".app" is taken for a bundle by the walk, so "APP" is a bundle group.
            const bool bundle = g->extendName == QLatin1String("APP");
            // The group is named after its reference copy, the last leaf.
            const QByteArray name = DupPath::lastComponent(simpleData(leaves.last())->rawPath);
            writer.beginObject()
                .key("kind")
                .value(bundle ? "bundle" : "file")
                .key("name")
                .value(name)
                .key("bytes")
                .value(quint64(g->fileSize))
                .key("size")
                .value(CommUti::convertVolSpace(g->fileSize))
                .key("paths")
                .beginArray();
            for (const TreeNode::Ptr& leaf : leaves)
                writer.value(simpleData(leaf)->rawPath);
            writer.endArray().endObject();
        } else {
            if (!firstGroup)
                text += '\n';
            for (const TreeNode::Ptr& leaf : leaves)
                text += simpleData(leaf)->rawPath + '\n';
        }
        firstGroup = false;
    }
    if (json) {
        writer.endArray().endObject();
        cliWrite(writer.data() + '\n');
    } else {
        cliWrite(text);
    }
    return 0;
}

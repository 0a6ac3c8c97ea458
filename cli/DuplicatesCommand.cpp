// brindle duplicates DIR [--no-hidden] [--system] [--disk-usage]
//                        [--keep RULE [--link hard|reflink | --delete [--trash]] [--yes]] [--json | -0]
//
// Runs the duplicate finder on DIR (every non-empty file is a candidate, hidden ones too, as on
// the screen) and prints its groups in the order of the results screen: bundle groups, then file
// groups, each copy's absolute path as the file system's bytes. --disk-usage gives the group sizes
// as the disk space their copies take (a copy with other links counts nothing: removing it frees
// nothing). With --keep, each group's kept copy is chosen and the others are listed, linked,
// removed or moved to the trash (cli/DuplicateActions).

#include "base/Log.h"
#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "cli/DuplicateActions.h"
#include "cli/JsonWriter.h"
#include "common/CommUti.h"
#include "tools/duplicates/DuplicateFilesOpt.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

const CliCommand& command()
{
    for (const CliCommand& c : cliCommands())
        if (QLatin1String(c.name) == QLatin1String("duplicates"))
            return c;
    static const CliCommand fallback{"duplicates", "duplicates DIR", "", nullptr};
    return fallback;
}

} // namespace

int runDuplicates(const QStringList& args);

int runDuplicates(const QStringList& args)
{
    bool hidden = true;
    bool system = false;
    bool json = false;
    bool nul = false;
    SizeMeasure measure = SizeMeasure::Logical;
    QByteArray dir;
    QString dirArgument;
    bool haveDir = false;
    std::optional<DuplicateActionOptions> actions;
    auto actionOptions = [&]() -> DuplicateActionOptions& {
        if (!actions)
            actions.emplace();
        return *actions;
    };
    bool haveKeep = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--keep")) {
            if (++i >= args.size())
                return cliUsageError(command(), QStringLiteral("--keep needs newest, oldest, shortest or in:DIR"));
            QByteArray rule = cliBytes(args[i]);
            if (rule.startsWith("in:") && rule.size() > 3)
                rule = "in:" + cliAbsolutePath(args[i].mid(3));
            const std::optional<DuplicateKeep::Policy> policy = DuplicateKeep::parse(rule);
            if (!policy)
                return cliUsageError(command(), QStringLiteral("unknown --keep rule %1").arg(args[i]));
            actionOptions().keep = *policy;
            haveKeep = true;
        } else if (a == QLatin1String("--link")) {
            const QString kind = ++i < args.size() ? args[i] : QString();
            if (kind != QLatin1String("hard") && kind != QLatin1String("reflink"))
                return cliUsageError(command(), QStringLiteral("--link needs hard or reflink"));
            if (actions && actions->act != DuplicateActionOptions::Act::None)
                return cliUsageError(command(), QStringLiteral("one of --link and --delete"));
            actionOptions().act = kind == QLatin1String("hard") ? DuplicateActionOptions::Act::LinkHard
                                                                : DuplicateActionOptions::Act::LinkReflink;
        } else if (a == QLatin1String("--delete")) {
            if (actions && actions->act != DuplicateActionOptions::Act::None)
                return cliUsageError(command(), QStringLiteral("one of --link and --delete"));
            actionOptions().act = DuplicateActionOptions::Act::Delete;
        } else if (a == QLatin1String("--trash")) {
            actionOptions().trash = true;
        } else if (a == QLatin1String("--yes"))
            actionOptions().yes = true;
        else if (a == QLatin1String("--hidden"))
            hidden = true;
        else if (a == QLatin1String("--no-hidden"))
            hidden = false;
        else if (a == QLatin1String("--system"))
            system = true;
        else if (a == QLatin1String("--json"))
            json = true;
        else if (a == QLatin1String("--disk-usage"))
            measure = SizeMeasure::Disk;
        else if (a == QLatin1String("-0") || a == QLatin1String("--null"))
            nul = true;
        else if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-"))
            return cliUsageError(command(), QStringLiteral("unknown option %1").arg(a));
        else if (!haveDir) {
            dir = cliBytes(a);
            dirArgument = a;
            haveDir = true;
        } else
            return cliUsageError(command(), QStringLiteral("more than one folder given"));
    }
    if (!haveDir || dir.isEmpty())
        return cliUsageError(command(), QStringLiteral("missing folder"));
    if (json && nul)
        return cliUsageError(command(),
                             QStringLiteral("-0 separates the plain-text output; not with --json"));
    // Which copy stays must be said: nothing is linked or removed on a guess.
    if (actions && !haveKeep)
        return cliUsageError(command(), QStringLiteral("--link, --delete, --trash and --yes need --keep"));
    if (actions && actions->trash && actions->act != DuplicateActionOptions::Act::Delete)
        return cliUsageError(command(), QStringLiteral("--trash goes with --delete"));
    const QByteArray absolute = cliAbsolutePath(dirArgument);
    errno = ENOENT;
    const int fd = absolute.isEmpty() ? -1 : DupPath::open(absolute, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM) {
            std::fprintf(stderr, "brindle: cannot read %s\n", absolute.constData());
            return 1;
        }
        return cliUsageError(command(), QStringLiteral("not a folder: %1").arg(dirArgument));
    }
    close(fd);

    // One log line per candidate is for the app's diagnostics, not for a script's terminal.
    std::optional<Log::Silence> silence(std::in_place);
    DuplicateFilesOpt finder;
    finder.setSearchOption(hidden, system);
    finder.beginSearchAtPath(absolute, 0);
    TreeNode::Ptr root;
    const bool found = finder.getDuplicateFiles(root);
    silence.reset();
    if (!found)
        return 1;
    if (actions) {
        actions->json = json;
        actions->end = nul ? '\0' : '\n';
        return runDuplicateActions(absolute, root, *actions);
    }

    // Plain text: a path per line and an empty line between groups; with -0 every newline is a NUL,
    // so a name holding a newline is told apart.
    const char end = nul ? '\0' : '\n';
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
                .value(quint64(g->size(measure)))
                .key("size")
                .value(CommUti::convertVolSpace(g->size(measure)))
                .key("paths")
                .beginArray();
            for (const TreeNode::Ptr& leaf : leaves)
                writer.value(simpleData(leaf)->rawPath);
            writer.endArray().endObject();
        } else {
            if (!firstGroup)
                text += end;
            for (const TreeNode::Ptr& leaf : leaves) {
                text += simpleData(leaf)->rawPath;
                text += end;
            }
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

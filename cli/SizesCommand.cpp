// brindle sizes DIR [--top N] [--depth D] [--threads T] [--json] [-0]
//
// Scans DIR with the large-file finder's engine and prints the N largest entries of each level
// down to depth D (default: 10 entries, depth 1), every level in the outline's order. With --json
// and neither --top nor --depth, the whole tree. -0 ends each line with a NUL instead of a newline.

#include "common/CommUti.h"
#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/RootNodeArr.h"

#include <climits>
#include <sys/stat.h>

namespace {

const CliCommand& command()
{
    for (const CliCommand& c : cliCommands())
        if (qstrcmp(c.name, "sizes") == 0)
            return c;
    Q_UNREACHABLE();
}

// More walkers than this only wait on the file system (and each costs a thread).
constexpr int kMaxThreads = 256;

bool readCount(const QStringList& args, qsizetype& i, int minimum, int maximum, int* out, QString* error)
{
    const QString option = args[i];
    if (i + 1 >= args.size()) {
        *error = option + QStringLiteral(": missing value");
        return false;
    }
    bool ok = false;
    const int value = args[++i].toInt(&ok);
    if (!ok || value < minimum || value > maximum) {
        *error = maximum == INT_MAX
                     ? QStringLiteral("%1: expected a whole number of at least %2").arg(option).arg(minimum)
                     : QStringLiteral("%1: expected a whole number from %2 to %3")
                           .arg(option)
                           .arg(minimum)
                           .arg(maximum);
        return false;
    }
    *out = value;
    return true;
}

void writeText(QByteArray& out, const FileNode* folder, int level, int top, int depth, char end)
{
    const int shown = std::min(folder->childCount(), top);
    for (int row = 0; row < shown; ++row) {
        const FileNode* node = folder->child(row);
        out += QByteArray(level * 2, ' ');
        out += CommUti::convertVolSpace(node->size()).toUtf8().rightJustified(11);
        out += "  " + QByteArray::number(node->size()).rightJustified(13) + "  ";
        out += node->pathBytes();
        if (node->isDirectory())
            out += '/';
        out += end;
        if (level + 1 < depth)
            writeText(out, node, level + 1, top, depth, end);
    }
    if (shown < folder->childCount())
        out += QByteArray(level * 2, ' ') + "... " + QByteArray::number(folder->childCount() - shown) +
               " more" + end;
}

void writeJson(JsonWriter& json, const FileNode* folder, int level, int top, int depth)
{
    json.key("children").beginArray();
    const int shown = std::min(folder->childCount(), top);
    for (int row = 0; row < shown; ++row) {
        const FileNode* node = folder->child(row);
        json.beginObject();
        json.key("name").value(node->nameBytes());
        json.key("bytes").value(quint64(node->size()));
        json.key("dir").value(node->isDirectory());
        if (node->isDirectory() && level + 1 < depth)
            writeJson(json, node, level + 1, top, depth);
        json.endObject();
    }
    json.endArray();
}

} // namespace

int runSizes(const QStringList& args)
{
    QString dir;
    bool json = false;
    bool nul = false;
    int top = -1;
    int depth = -1;
    int threads = 0;
    QString error;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("-0") || a == QLatin1String("--null")) {
            nul = true;
        } else if (a == QLatin1String("--top")) {
            if (!readCount(args, i, 1, INT_MAX, &top, &error))
                return cliUsageError(command(), error);
        } else if (a == QLatin1String("--depth")) {
            if (!readCount(args, i, 1, INT_MAX, &depth, &error))
                return cliUsageError(command(), error);
        } else if (a == QLatin1String("--threads")) {
            if (!readCount(args, i, 1, kMaxThreads, &threads, &error))
                return cliUsageError(command(), error);
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            return cliUsageError(command(), QStringLiteral("unknown option %1").arg(a));
        } else if (dir.isNull()) {
            dir = a;
        } else {
            return cliUsageError(command(), QStringLiteral("only one folder may be given"));
        }
    }
    if (dir.isEmpty())
        return cliUsageError(command(), QStringLiteral("missing folder"));
    if (json && nul)
        return cliUsageError(command(), QStringLiteral("--json and -0 exclude each other"));

    const QByteArray path = cliAbsolutePath(dir);
    struct stat st;
    if (lstat(path.constData(), &st) != 0) {
        std::fprintf(stderr, "brindle: %s: no such file or folder\n", path.constData());
        return 1;
    }
    const bool whole = json && top < 0 && depth < 0;
    if (top < 0)
        top = whole ? INT_MAX : 10;
    if (depth < 0)
        depth = whole ? INT_MAX : 1;

    RootNodeArr tree;
    EumeRoot scan;
    if (threads == 1) {
        scan.scanHere(&tree, path);
    } else {
        scan.setThreadCount(threads);
        scan.eumeAllRootFileNodeWithRootArr(&tree, path);
        scan.waitForFinished();
    }

    const FileNode* root = tree.root();
    if (json) {
        JsonWriter writer(false);
        writer.beginObject();
        writer.key("path").value(tree.rootPath());
        writer.key("bytes").value(quint64(root->size()));
        writeJson(writer, root, 0, top, depth);
        writer.endObject();
        cliWrite(writer.data() + '\n');
    } else {
        const char end = nul ? '\0' : '\n';
        QByteArray out = CommUti::convertVolSpace(root->size()).toUtf8() + "  " +
                         QByteArray::number(root->size()) + " bytes  " + tree.rootPath() + end;
        writeText(out, root, 0, top, depth, end);
        cliWrite(out);
    }
    return 0;
}

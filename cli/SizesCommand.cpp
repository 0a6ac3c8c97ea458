// brindle sizes DIR [--top N] [--depth D] [--threads T] [--disk-usage] [--json] [-0]
//
// Scans DIR with the large-file finder's engine and prints the N largest entries of each level
// down to depth D (default: 10 entries, depth 1), every level in the outline's order. With --json
// and neither --top nor --depth, the whole tree. -0 ends each line with a NUL instead of a newline.
// --disk-usage sizes and orders by the space taken on the disk instead of the data size.

#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "common/CommUti.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/RootNodeArr.h"

#include <charconv>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <vector>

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

// Output goes out in pieces of about this size: a whole tree's text is tens of megabytes.
constexpr qsizetype kFlushAt = 1 << 20;

void flushIfLarge(QByteArray& out)
{
    if (out.size() >= kFlushAt) {
        cliWrite(out);
        out.resize(0); // keeps the buffer
    }
}

// The size text of a size, from a small cache: a large tree repeats sizes (every empty file,
// every file of one block), and the exact text comes only from the formatter.
class SizeTexts {
public:
    const QByteArray& text(quint64 size)
    {
        Entry& e = m_entries[(size * 0x9E3779B97F4A7C15ull) >> (64 - kBits)];
        if (!e.valid || e.size != size) {
            e.size = size;
            e.text = CommUti::convertVolSpace(size).toUtf8().rightJustified(11);
            e.valid = true;
        }
        return e.text;
    }

private:
    static constexpr int kBits = 12;
    struct Entry {
        quint64 size = 0;
        QByteArray text;
        bool valid = false;
    };
    std::vector<Entry> m_entries = std::vector<Entry>(size_t(1) << kBits);
};

void appendRightJustified(QByteArray& out, quint64 number, int width)
{
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, number);
    const int length = int(result.ptr - buf);
    if (length < width)
        out.append(width - length, ' ');
    out.append(buf, length);
}

// `folderPath`: the path of folder (empty for the root, whose children know their own).
void writeText(QByteArray& out, SizeTexts& texts, const FileNode* folder, const QByteArray& folderPath,
               int level, int top, int depth, char end)
{
    const int shown = std::min(folder->childCount(), top);
    for (int row = 0; row < shown; ++row) {
        const FileNode* node = folder->child(row);
        out.append(level * 2, ' ');
        out += texts.text(node->measuredSize());
        out += "  ";
        appendRightJustified(out, node->measuredSize(), 13);
        out += "  ";
        const qsizetype pathStart = out.size();
        if (folder->isRoot()) {
            out += node->pathBytes(); // knows what a root of "/" needs
        } else {
            out += folderPath;
            out += '/';
            out += node->nameView();
        }
        const qsizetype pathEnd = out.size();
        if (node->isDirectory())
            out += '/';
        out += end;
        if (level + 1 < depth && node->hasChildren()) {
            const QByteArray path(out.constData() + pathStart, pathEnd - pathStart);
            flushIfLarge(out);
            writeText(out, texts, node, path, level + 1, top, depth, end);
        } else {
            flushIfLarge(out);
        }
    }
    if (shown < folder->childCount())
        out += QByteArray(level * 2, ' ') + "... " + QByteArray::number(folder->childCount() - shown) +
               " more" + end;
}

// The members of a tree are most of the output (half a million of them in a large tree), so they
// are written as fixed pieces straight into the buffer, in the form JsonWriter gives:
// "children":[{"name":…,"bytes":…,"dir":…,"children":[…]},…]
template <size_t N> char* put(char* out, const char (&piece)[N])
{
    std::memcpy(out, piece, N - 1);
    return out + N - 1;
}

void writeJsonChildren(QByteArray& out, const FileNode* folder, int level, int top, int depth)
{
    out += "\"children\":[";
    const int shown = std::min(folder->childCount(), top);
    for (int row = 0; row < shown; ++row) {
        const FileNode* node = folder->child(row);
        const QByteArray name = node->nameView();
        const qsizetype at = out.size();
        out.resize(at + JsonWriter::maxStringLength(name.size()) + 64);
        char* const begin = out.data();
        char* p = begin + at;
        if (row > 0)
            *p++ = ',';
        p = put(p, "{\"name\":");
        p = JsonWriter::writeString(p, name.constData(), name.size());
        p = put(p, ",\"bytes\":");
        p = std::to_chars(p, p + 20, quint64(node->measuredSize())).ptr;
        const bool recurse = node->isDirectory() && level + 1 < depth;
        if (!node->isDirectory())
            p = put(p, ",\"dir\":false}");
        else if (!recurse)
            p = put(p, ",\"dir\":true}");
        else
            p = put(p, ",\"dir\":true,");
        out.resize(p - begin);
        if (recurse) {
            writeJsonChildren(out, node, level + 1, top, depth);
            out += '}';
        }
        flushIfLarge(out);
    }
    out += ']';
}

} // namespace

int runSizes(const QStringList& args)
{
    QString dir;
    bool json = false;
    bool nul = false;
    bool diskUsage = false;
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
        } else if (a == QLatin1String("--disk-usage")) {
            diskUsage = true;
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
    if (diskUsage)
        tree.setMeasure(SizeMeasure::Disk);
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
        JsonWriter head(false);
        head.beginObject();
        head.key("path").value(tree.rootPath());
        head.key("bytes").value(quint64(root->measuredSize()));
        QByteArray out = head.data() + ',';
        out.reserve(2 * kFlushAt);
        writeJsonChildren(out, root, 0, top, depth);
        out += "}\n";
        cliWrite(out);
    } else {
        const char end = nul ? '\0' : '\n';
        QByteArray out = CommUti::convertVolSpace(root->measuredSize()).toUtf8() + "  " +
                         QByteArray::number(root->measuredSize()) + " bytes  " + tree.rootPath() + end;
        out.reserve(2 * kFlushAt);
        SizeTexts texts;
        writeText(out, texts, root, QByteArray(), 0, top, depth, end);
        cliWrite(out);
    }
    return 0;
}

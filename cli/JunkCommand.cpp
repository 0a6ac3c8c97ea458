// brindle junk [--disk-usage] [--json] [-0]: runs the junk scan and prints the five categories in
// order with their items. The scan only reads. -0 ends each line with a NUL instead of a newline;
// --disk-usage gives the space taken on the disk instead of the data size.

#include "cli/CliCommand.h"
#include "cli/JsonWriter.h"
#include "tools/junk/FastCleanScanFile.h"

namespace {

const CliCommand& junkCommand()
{
    for (const CliCommand& c : cliCommands()) {
        if (qstrcmp(c.name, "junk") == 0)
            return c;
    }
    Q_UNREACHABLE();
}

QByteArray titleBytes(const TCTreeNode& item)
{
    return item.nativePath.mid(item.nativePath.lastIndexOf('/') + 1); // the exact name
}

QByteArray json(const QList<TCTreeNodePtr>& categories, SizeMeasure measure)
{
    JsonWriter w;
    w.beginObject().key("categories").beginArray();
    for (int i = 0; i < categories.size(); ++i) {
        const TCTreeNode& c = *categories[i];
        w.beginObject();
        w.key("index").value(i);
        w.key("title").value(c.title);
        w.key("subTitle").value(c.subTitle);
        w.key("size").value(c.size);
        w.key("bytes").value(c.bytes(measure));
        w.key("items").beginArray();
        for (const TCTreeNodePtr& item : c.detailChildren) {
            w.beginObject();
            w.key("path").value(item->nativePath);
            w.key("title").value(titleBytes(*item));
            w.key("size").value(item->size);
            w.key("bytes").value(item->bytes(measure));
            w.key("selected").value(item->selectState == 1);
            w.endObject();
        }
        w.endArray();
        w.endObject();
    }
    w.endArray().endObject();
    return w.data() + '\n';
}

// One block per category: a heading line, then one line per item, paths as their exact bytes.
QByteArray text(const QList<TCTreeNodePtr>& categories, SizeMeasure measure, char end)
{
    QByteArray out;
    for (const TCTreeNodePtr& c : categories) {
        out += c->title.toUtf8() + "  " + c->size.toUtf8() + " (" + QByteArray::number(c->bytes(measure)) +
               " bytes, " + QByteArray::number(c->detailChildren.size()) + " items)" + end;
        for (const TCTreeNodePtr& item : c->detailChildren) {
            out += "  " + (item->selectState == 1 ? QByteArray("[x] ") : QByteArray("[ ] ")) +
                   item->size.toUtf8().rightJustified(12) + "  " + item->nativePath + end;
        }
    }
    return out;
}

} // namespace

int runJunk(const QStringList& args)
{
    bool asJson = false;
    bool nul = false;
    SizeMeasure measure = SizeMeasure::Logical;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            asJson = true;
        else if (a == QLatin1String("--disk-usage"))
            measure = SizeMeasure::Disk;
        else if (a == QLatin1String("-0") || a == QLatin1String("--null"))
            nul = true;
        else
            return cliUsageError(junkCommand(), QStringLiteral("junk: unexpected argument %1").arg(a));
    }
    if (asJson && nul)
        return cliUsageError(junkCommand(), QStringLiteral("junk: --json and -0 exclude each other"));
    const QList<TCTreeNodePtr> categories = FastCleanScanFile::shareInstall().beginScan();
    if (measure != SizeMeasure::Logical)
        FastCleanScanFile::showSizes(categories, measure);
    cliWrite(asJson ? json(categories, measure) : text(categories, measure, nul ? '\0' : '\n'));
    return 0;
}

// brindle junk [--json]: runs the junk scan and prints the five categories in order with their
// items. The scan only reads.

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

QByteArray json(const QList<TCTreeNodePtr>& categories)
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
        w.key("bytes").value(c.byte);
        w.key("items").beginArray();
        for (const TCTreeNodePtr& item : c.detailChildren) {
            w.beginObject();
            w.key("path").value(item->nativePath);
            w.key("title").value(titleBytes(*item));
            w.key("size").value(item->size);
            w.key("bytes").value(item->byte);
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
QByteArray text(const QList<TCTreeNodePtr>& categories)
{
    QByteArray out;
    for (const TCTreeNodePtr& c : categories) {
        out += c->title.toUtf8() + "  " + c->size.toUtf8() + " (" + QByteArray::number(c->byte) + " bytes, " +
               QByteArray::number(c->detailChildren.size()) + " items)\n";
        for (const TCTreeNodePtr& item : c->detailChildren) {
            out += "  " + (item->selectState == 1 ? QByteArray("[x] ") : QByteArray("[ ] ")) +
                   item->size.toUtf8().rightJustified(12) + "  " + item->nativePath + '\n';
        }
    }
    return out;
}

} // namespace

int runJunk(const QStringList& args)
{
    bool asJson = false;
    for (const QString& a : args) {
        if (a == QLatin1String("--json"))
            asJson = true;
        else
            return cliUsageError(junkCommand(), QStringLiteral("junk: unexpected argument %1").arg(a));
    }
    const QList<TCTreeNodePtr> categories = FastCleanScanFile::shareInstall().beginScan();
    cliWrite(asJson ? json(categories) : text(categories));
    return 0;
}

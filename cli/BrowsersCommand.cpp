// brindle browsers [--json] | --clean NAME KEY...: the installed browsers with the value of each
// data category, or the cleaning of categories of one browser (by its name or its key). Cleaning
// refuses while that browser runs (exit status 3, one line naming it) and changes nothing when a
// key is not one of the browser's categories (exit status 1).

#include "base/Log.h"
#include "cli/CliCommand.h"
#include "cli/SyslogOnly.h"
#include "cli/JsonWriter.h"
#include "tools/browser/BrowserCatalogue.h"


namespace {

const CliCommand& browsersCommand()
{
    for (const CliCommand& c : cliCommands()) {
        if (qstrcmp(c.name, "browsers") == 0)
            return c;
    }
    Q_UNREACHABLE();
}

QByteArray json(const QList<BrowerObjPtr>& browsers)
{
    JsonWriter w;
    w.beginObject().key("browsers").beginArray();
    for (const BrowerObjPtr& b : browsers) {
        w.beginObject();
        w.key("name").value(b->name);
        w.key("path").value(b->path);
        w.key("running").value(BrowserCatalogue::isRunning(*b));
        w.key("categories").beginArray();
        for (const BrowerObjPtr& c : b->chrArr) {
            w.beginObject();
            w.key("key").value(c->name);
            w.key("value").value(c->size);
            w.key("bytes");
            c->bytes >= 0 ? w.value(c->bytes) : w.null();
            w.key("count");
            c->count >= 0 ? w.value(c->count) : w.null();
            w.endObject();
        }
        w.endArray().endObject();
    }
    w.endArray().endObject();
    return w.data() + '\n';
}

QByteArray text(const QList<BrowerObjPtr>& browsers)
{
    QByteArray out;
    for (const BrowerObjPtr& b : browsers) {
        out += b->name.toUtf8() + "  " + b->path.toUtf8();
        if (BrowserCatalogue::isRunning(*b))
            out += "  (running)";
        out += '\n';
        for (const BrowerObjPtr& c : b->chrArr)
            out += "  " + c->name.toUtf8() + "  " + c->size.toUtf8() + '\n';
    }
    return out;
}

int browsersRun(bool asJson, const QString& clean, const QStringList& keys);

} // namespace

int runBrowsers(const QStringList& args)
{
    bool asJson = false;
    QString clean;
    QStringList keys;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--json")) {
            asJson = true;
        } else if (a == QLatin1String("--clean") && clean.isEmpty() && i + 1 < args.size() &&
                   !args[i + 1].isEmpty()) {
            clean = args[++i];
        } else if (!clean.isEmpty() && !a.startsWith(QLatin1String("--"))) {
            keys << a;
        } else {
            return cliUsageError(browsersCommand(),
                                 QStringLiteral("browsers: unexpected argument %1").arg(a));
        }
    }
    if (!clean.isEmpty() && keys.isEmpty())
        return cliUsageError(browsersCommand(),
                             QStringLiteral("browsers: --clean needs a browser and a category key"));

    // Databases that cannot be read are part of the answer ("0项"): their log lines are not errors.
    const SyslogOnly quiet;
    return browsersRun(asJson, clean, keys);
}

namespace {

int browsersRun(bool asJson, const QString& clean, const QStringList& keys)
{
    QList<BrowerObjPtr> browsers = BrowserCatalogue::getBrowserArr();
    if (clean.isEmpty()) {
        cliWrite(asJson ? json(browsers) : text(browsers));
        return 0;
    }

    // The browser by its display name, else by its key.
    BrowerObjPtr browser;
    for (const BrowerObjPtr& b : browsers) {
        if (b->name == clean)
            browser = b;
    }
    for (const BrowerObjPtr& b : browsers) {
        if (!browser && b->key == clean)
            browser = b;
    }
    if (!browser) {
        std::fprintf(stderr, "brindle: browsers: no installed browser %s\n", clean.toUtf8().constData());
        return 1;
    }
    QList<BrowerObjPtr> chosen;
    for (const QString& key : keys) {
        const auto it = std::find_if(browser->chrArr.begin(), browser->chrArr.end(),
                                     [&](const BrowerObjPtr& c) { return c->name == key; });
        if (it == browser->chrArr.end()) {
            std::fprintf(stderr, "brindle: browsers: %s has no category %s\n",
                         browser->name.toUtf8().constData(), key.toUtf8().constData());
            return 1;
        }
        if (!chosen.contains(*it))
            chosen << *it;
    }
    if (BrowserCatalogue::isRunning(*browser)) {
        std::fprintf(stderr, "brindle: browsers: %s is running; close it first\n",
                     browser->name.toUtf8().constData());
        return 3;
    }
    for (const BrowerObjPtr& c : chosen)
        BrowserCatalogue::cleanCategory(*c);
    cliWrite(asJson ? json({browser}) : text({browser}));
    return 0;
}

} // namespace

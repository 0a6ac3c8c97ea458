// Fuzz target: Desktop entry files: every reading of their values, and the rewrite of one key.

#include "fuzz/FuzzSupport.h"
#include "platform/linux/DesktopEntry.h"
#include "platform/linux/LinuxWorkspace.h"

#include <cstdlib>
// Most results are discarded, since the readers only have to survive the input. The one checked
// promise is that a rewritten entry still parses.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    using platform::DesktopEntry;
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    // Text that does not parse skips this whole block but still reaches parseDesktopEntry below.
    if (const std::optional<DesktopEntry> e = DesktopEntry::parse(text)) {
        // Each key is read as every type, whether or not it fits, so Name is also read as a
        // boolean and a list.
        for (const char* key : {"Name", "Exec", "Icon", "OnlyShowIn", "NotShowIn", "Categories"}) {
            const QString k = QString::fromLatin1(key);
            (void)e->string(k);
            (void)e->localeString(k, QStringLiteral("zh_CN.UTF-8@mod"));
            (void)e->boolean(k);
            (void)e->stringList(k);
            (void)e->localized(k, {QStringLiteral("zh_CN"), QStringLiteral("zh")});
        }
        (void)e->isVisibleApplication();
        (void)e->program();
        // An Exec value that cannot be split gives no words, and the loop is skipped.
        if (const auto words = DesktopEntry::splitCommandLine(e->string(QStringLiteral("Exec"))))
            for (const QString& w : *words) {
                (void)DesktopEntry::literalArgument(w);
                (void)DesktopEntry::quoteArgument(w);
            }
        (void)DesktopEntry::isShownIn(e->stringList(QStringLiteral("OnlyShowIn")),
                                      e->stringList(QStringLiteral("NotShowIn")), {QStringLiteral("GNOME")});
        // withKey gets the raw text, not the parsed entry, so its result has to be parsed afresh.
        const QByteArray rewritten =
            DesktopEntry::withKey(text, QStringLiteral("Hidden"), QStringLiteral("true"));
        // The rewrite stays an entry.
        if (!DesktopEntry::parse(rewritten))
            abort();
    }
    platform::LinuxWorkspace::DesktopApp app;
    (void)platform::LinuxWorkspace::parseDesktopEntry(text, QStringLiteral("zh_CN.UTF-8"), &app);
    return 0;
}

/*
 * Keeps the table that ties each command word to its usage, summary and handler, plus the two
 * output helpers the handlers share. The disks, duplicates and junk commands find their own row
 * here by name and hand it to cliUsageError, so their error text and the table stay in step. Their
 * handlers return that helper's 2 as the exit status and send finished output through cliWrite.
 */
#include "cli/CliCommand.h"

// Declared here instead of in headers: each definition needs this exact signature outside an
// anonymous namespace, or the program does not link.
int runJunk(const QStringList& args);
int runStats(const QStringList& args);
int runSmart(const QStringList& args);
int runDuplicates(const QStringList& args);
int runSizes(const QStringList& args);
int runToggles(const QStringList& args);
int runApps(const QStringList& args);
int runRelated(const QStringList& args);
int runShred(const QStringList& args);
int runStartup(const QStringList& args);
int runDisks(const QStringList& args);
int runBrowsers(const QStringList& args);

// Built on the first call and alive until the program ends, so callers may keep references to a
// row.
const QList<CliCommand>& cliCommands()
{
    // Commands are added here as the tools gain a command-line face.
    static const QList<CliCommand> commands = {
        {"junk", "junk [--disk-usage] [--json] [-0]", "scan the five junk categories and list their items", runJunk},
        {"stats", "stats [--json]", "one sample of CPU load, memory use and battery", runStats},
        {"smart", "smart [NAME] [--json]", "temperature, power-on hours and power cycles of a drive (disk0)", runSmart},
        {"duplicates",
         "duplicates DIR [--no-hidden] [--system] [--disk-usage] [--keep newest|oldest|shortest|in:DIR"
         " [--link hard|reflink | --delete [--trash]] [--yes]] [--json | -0]",
         "groups of identical files and bundles; keep one copy of each, link, remove or trash the others", runDuplicates},
        {"sizes", "sizes DIR [--top N] [--depth D] [--threads T] [--disk-usage] [--json] [-0]",
         "the size tree of a folder, largest first", runSizes},
        {"toggles", "toggles [NAME on|off] [--json]", "the quick-action switches: list them, or set one", runToggles},
        {"apps", "apps [--segment apps|widgets|plugins] [--json]", "installed applications, widgets or plug-ins", runApps},
        {"related", "related PATH... [--json]", "the files an application left elsewhere", runRelated},
        {"shred", "shred [--level N] PATH...", "erase files and folders beyond recovery (N: level 0-7)", runShred},
        {"startup", "startup [--json] | startup --add PATH | startup --remove PATH",
         "list, add or remove the login items", runStartup},
        {"disks", "disks [--json]", "the volumes of the disk manager, internal ones first", runDisks},
        {"browsers", "browsers [--json] | browsers --clean NAME KEY...",
         "installed browsers and their data categories, or clean categories of one", runBrowsers},
    };
    return commands;
}

int cliUsageError(const CliCommand& command, const QString& message)
{
    // The global options are printed here, so a row's usage text starts at the command word.
    std::fprintf(stderr, "brindle: %s\nusage: brindle [--platform linux|macos] [--sysroot DIR] %s\n",
                 message.toUtf8().constData(), command.usage);
    return 2;
}

void cliWrite(const QByteArray& bytes)
{
    // Written by length, since -0 output holds NUL bytes that would end a C string early.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed at once so that a summary printed to standard error afterwards follows the data on a
    // terminal.
    std::fflush(stdout);
}

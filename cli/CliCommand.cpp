#include "cli/CliCommand.h"

int runDuplicates(const QStringList& args);

const QList<CliCommand>& cliCommands()
{
    // Commands are added here as the tools gain a command-line face.
    static const QList<CliCommand> commands = {
        {"duplicates", "duplicates DIR [--hidden] [--system] [--json]",
         "groups of identical files and bundles", runDuplicates},
    };
    return commands;
}

int cliUsageError(const CliCommand& command, const QString& message)
{
    std::fprintf(stderr, "brindle: %s\nusage: brindle [--platform linux|macos] [--sysroot DIR] %s\n",
                 message.toUtf8().constData(), command.usage);
    return 2;
}

void cliWrite(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

#include "cli/CliCommand.h"

int runSizes(const QStringList& args);

const QList<CliCommand>& cliCommands()
{
    // Commands are added here as the tools gain a command-line face.
    static const QList<CliCommand> commands = {
        {"sizes", "sizes DIR [--top N] [--depth D] [--threads T] [--json]", "the size tree of a folder, largest first",
         runSizes},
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

// brindle: the command-line face of the toolbox, the same engines without widgets.
//
//   brindle [--platform linux|macos] [--sysroot DIR] COMMAND [ARGS...]
//   brindle --help

#include "cli/CliArguments.h"
#include "cli/CliCommand.h"
#include "platform/PlatformFactory.h"

#include <QCoreApplication>

namespace {

// The short form that badArgument adds below an error; printHelp spells out the options and
// commands instead.
const char* kUsage = "usage: brindle [--platform linux|macos] [--sysroot DIR] COMMAND [ARGS...] (brindle --help)";

void printHelp()
{
    QByteArray text = "brindle - BrindleMac管家 from the command line\n\n"
                      "usage: brindle [--platform linux|macos] [--sysroot DIR] COMMAND [ARGS...]\n\n"
                      "global options:\n"
                      "  --platform NAME  the system flavour: linux (default here) or macos\n"
                      "  --sysroot DIR    resolve the macOS locations below DIR (a mounted volume or test tree)\n"
                      "  --help           this text\n\n"
                      "commands:\n";
    // The usage column is padded to 28 characters. A longer usage is kept whole, so its summary
    // starts further right and nothing is cut.
    for (const CliCommand& c : cliCommands())
        text += "  " + QByteArray(c.usage).leftJustified(28) + ' ' + c.summary + '\n';
    if (cliCommands().isEmpty())
        text += "  (none yet)\n";
    cliWrite(text);
}

// Exit status 2 stands for a command line that could not be used, including a platform that could
// not be made. Callers return the result straight from main.
int badArgument(const QString& message)
{
    std::fprintf(stderr, "brindle: %s\n%s\n", message.toUtf8().constData(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("BrindleMac"));
    QCoreApplication::setOrganizationName(QStringLiteral("BrindleMac"));

    const QStringList args = cliArguments(argc, argv); // names as their exact bytes
    // The platform factory receives an argument list of its own, with the program name first as in
    // argv. value(0) gives an empty string instead of reading out of range if the list is empty.
    QStringList globals{args.value(0)};
    qsizetype i = 1;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        // Help acts as soon as it is met, so a bad option to its left is reported first. In
        // "--platform --help" it is taken as the platform's name, because the option swallows the
        // next word whatever it looks like.
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            printHelp();
            return 0;
        }
        if (a == QLatin1String("--platform") || a == QLatin1String("--sysroot")) {
            if (i + 1 >= args.size())
                return badArgument(a + QStringLiteral(": missing value"));
            if (args[i + 1].isEmpty())
                return badArgument(a + QStringLiteral(": empty value"));
            // The extra step moves past the value, so that it is not mistaken for the command.
            globals << a << args[++i];
        } else if (a.startsWith(QLatin1String("--platform=")) || a.startsWith(QLatin1String("--sysroot="))) {
            if (a.endsWith(QLatin1Char('=')))
                return badArgument(a.chopped(1) + QStringLiteral(": empty value"));
            globals << a;
        } else if (a.startsWith(QLatin1Char('-'))) {
            return badArgument(QStringLiteral("unknown option %1").arg(a));
        } else {
            // The first word without a leading dash ends the global options. With "--sysroot /mnt
            // scan --deep", i stops at 3: the name is "scan", and "--deep" goes to the command
            // unexamined.
            break;
        }
    }
    if (i >= args.size())
        return badArgument(QStringLiteral("missing command"));

    const QString name = args[i];
    const QStringList commandArgs = args.mid(i + 1);
    for (const CliCommand& c : cliCommands()) {
        if (name != QLatin1String(c.name))
            continue;
        QString error;
        // The platform is made after the name has matched, so an unknown command is reported
        // without building one.
        auto platform = platform::makePlatformFromArguments(globals, &error);
        if (!platform)
            return badArgument(error);
        // This must come before run, since shared code such as CommUti reaches the system through
        // platform::current().
        platform::Platform::install(std::move(platform));
        return c.run(commandArgs);
    }
    return badArgument(QStringLiteral("unknown command %1").arg(name));
}

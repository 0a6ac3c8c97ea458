#pragma once
// Runs a command with its standard output written to a file of a fixed name in the per-user
// temporary folder, and gives back that file's path whatever the command did: callers read the
// file, and an absent, empty or malformed file is their only failure signal. Standard error is
// not captured. The file stays until the next run with the same name replaces it.
//
// Two forms. A fixed command line that holds no value from outside goes to the shell as
// "<command> > <output>". A command with values from outside (volume names, paths, device
// identifiers) is an argument vector run without a shell, each value one literal argument.
// Commands are found on the platform's command path. Blocks the calling thread until the command
// ends: call it off the UI thread for anything slow. Stateless apart from the output files.

#include <QString>
#include <QStringList>

namespace exec {

// How an argument-vector command ended, for callers that report failures.
struct CommandOutcome {
    bool ran = false; // found, started and ended normally
    int exitCode = -1;
    QByteArray errors; // its standard error (still passed on to ours)

    bool succeeded() const { return ran && exitCode == 0; }
};

class CommandRunner {
public:
    // The longest shell line: command, " > " and the output path, in bytes.
    static constexpr int kShellLineLimit = 2047;

    // The output file for fileName in the temporary folder.
    static QString outputPath(const QString& fileName);

    // Null command: null result, nothing run, the last output left alone.
    static QString runLine(const QString& fileName, const char* command);
    // argv[0] is the command, the rest its arguments. bufferSize (when above 0) is the size of the
    // text buffer the command line "argv joined by blanks" must fit in, with its terminating NUL.
    // A command that does not fit (or whose shell line would pass the limit) is refused: one log
    // line, null result, nothing run. Empty argv: null result.
    static QString runArguments(const QString& fileName, const QStringList& argv, int bufferSize = 0);
    // The same, telling how the command ended (a refused command leaves outcome as it was).
    static QString runArguments(const QString& fileName, const QStringList& argv, int bufferSize,
                                CommandOutcome* outcome);
};

} // namespace exec

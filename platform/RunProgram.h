#pragma once
// Runs one program with an argument vector (never a shell line of outside values), its commands
// found through the platform's command path, and waits for it up to a time-out. Callable from
// any thread; blocks the caller.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

struct ProgramResult {
    bool ran = false;  // started and ended on its own within the time-out
    int exitCode = -1; // -1 when it did not end normally
    QByteArray output; // standard output, and standard error too when merged
    QByteArray errors; // standard error when not merged

    bool succeeded() const { return ran && exitCode == 0; }
};

struct RunOptions {
    bool mergeErrors = false;
    int timeoutMs = 30000;
};

// program is a command name (found on the platform's command path) or an absolute path.
ProgramResult runProgram(const QString& program, const QStringList& arguments, RunOptions options = {});

} // namespace platform

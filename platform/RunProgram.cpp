/*
 * Runs a command to its end and returns its exit state and output in one result. The program is
 * looked up first, and a failure at any stage returns the result with ran still false.
 */
#include "platform/RunProgram.h"

#include "base/Log.h"
#include "platform/Platform.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace platform {

ProgramResult runProgram(const QString& program, const QStringList& arguments, RunOptions options)
{
    ProgramResult result;
    const CommandPath& commands = current().commands();
    const QString executable = commands.findExecutable(program);
    if (executable.isEmpty()) {
        blog("command not found: %@", program);
        return result;
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the same search path, so commands it starts itself are found in the same
    // places.
    env.insert(QStringLiteral("PATH"), commands.searchPath());
    process.setProcessEnvironment(env);
    // A program that reads its input sees the end of it at once instead of waiting until the
    // time-out.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(options.mergeErrors ? QProcess::MergedChannels
                                                      : QProcess::SeparateChannels);
    process.start(executable, arguments);
    if (!process.waitForStarted(-1))
        return result;
    if (!process.waitForFinished(options.timeoutMs)) {
        blog("command timed out: %@", program);
        process.kill();
        // Waits for the killed child to be gone before the QProcess is destroyed. The output
        // gathered so far is not returned.
        process.waitForFinished(-1);
        return result;
    }
    result.ran = process.exitStatus() == QProcess::NormalExit;
    result.exitCode = result.ran ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    if (!options.mergeErrors)
        result.errors = process.readAllStandardError();
    return result;
}

} // namespace platform

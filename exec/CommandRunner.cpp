/*
 * Starts child processes, waits for them without a time limit and returns the path that holds
 * their output. runLine hands a fixed text to /bin/sh, while runArguments looks the program up
 * itself and passes the arguments untouched; both check lengths first, then remove the old output,
 * then run through runToEnd. An empty path means nothing was run; a returned path does not prove
 * that the command worked.
 */
#include "exec/CommandRunner.h"

#include "base/Log.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace exec {
namespace {

// The output path as one shell word: as it is when it holds only plain characters, else quoted.
QByteArray shellWord(const QByteArray& text)
{
    static const QByteArray plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+,:@%";
    bool isPlain = !text.isEmpty();
    for (char c : text)
        isPlain = isPlain && plain.contains(c);
    if (isPlain)
        return text;
    // Inside single quotes only the quote itself is special, so it is written by closing, escaping
    // and reopening: a'b becomes 'a'\''b'.
    QByteArray quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? QByteArray("'\\''") : QByteArray(1, c);
    return quoted + '\'';
}

bool fitsShellLine(const QByteArray& line)
{
    if (line.size() <= CommandRunner::kShellLineLimit)
        return true;
    blog("command line too long: %d bytes, limit %d", line.size(), CommandRunner::kShellLineLimit);
    return false;
}

void removeOldOutput(const QString& path)
{
    QFile::remove(path); // a failed delete is ignored: the run truncates the file anyway
}

// Commands the child runs itself are found the way the runner finds its own.
void runToEnd(QProcess& process)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), platform::current().commands().searchPath());
    process.setProcessEnvironment(env);
    // An empty standard input makes a command that reads it see end of file instead of waiting on
    // ours.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    // -1 waits without limit; a process that failed to start skips the second wait.
    if (process.waitForStarted(-1))
        process.waitForFinished(-1);
}

} // namespace

QString CommandRunner::outputPath(const QString& fileName)
{
    return QDir(platform::current().paths().tempPath()).filePath(fileName);
}

QString CommandRunner::runLine(const QString& fileName, const char* command)
{
    if (!command)
        return {};
    const QString path = outputPath(fileName);
    const QByteArray line = QByteArray(command) + " > " + shellWord(QFile::encodeName(path));
    // Checked before the old output goes, so a refused command leaves the previous file in place.
    if (!fitsShellLine(line))
        return {};
    removeOldOutput(path);
    QProcess shell;
    shell.setProgram(QStringLiteral("/bin/sh"));
    shell.setArguments({QStringLiteral("-c"), QString::fromUtf8(line)});
    shell.setProcessChannelMode(QProcess::ForwardedChannels);
    runToEnd(shell);
    return path;
}

QString CommandRunner::runArguments(const QString& fileName, const QStringList& argv, int bufferSize)
{
    return runArguments(fileName, argv, bufferSize, nullptr);
}

QString CommandRunner::runArguments(const QString& fileName, const QStringList& argv, int bufferSize,
                                    CommandOutcome* outcome)
{
    if (argv.isEmpty() || argv.first().isEmpty())
        return {};
    const QByteArray text = argv.join(QLatin1Char(' ')).toUtf8();
    // Equality is refused too, since the terminating NUL needs a byte: with bufferSize 10, a text
    // of 9 bytes passes and one of 10 does not.
    if (bufferSize > 0 && text.size() >= bufferSize) {
        blog("command line too long: %d bytes, buffer %d: %@", text.size(), bufferSize, argv.first());
        return {};
    }
    const QString path = outputPath(fileName);
    if (!fitsShellLine(text + " > " + QFile::encodeName(path)))
        return {};
    removeOldOutput(path);
    const QString program = platform::current().commands().findExecutable(argv.first());
    if (program.isEmpty()) {
        // outcome is not touched on this path, so a fresh one still says that nothing ran.
        QFile(path).open(QIODevice::WriteOnly); // as the shell's redirection would: empty output
        return path;
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(argv.mid(1));
    process.setStandardOutputFile(path, QIODevice::Truncate);
    // With an outcome, standard error is piped so it can be stored and then written on; without
    // one it goes straight to ours.
    process.setProcessChannelMode(outcome ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    runToEnd(process);
    if (outcome) {
        outcome->errors = process.readAllStandardError();
        std::fwrite(outcome->errors.constData(), 1, size_t(outcome->errors.size()), stderr);
        outcome->ran =
            process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart;
        // A crash or a failed start leaves no meaningful exit code, so -1 is stored and
        // succeeded() is false.
        outcome->exitCode = outcome->ran ? process.exitCode() : -1;
    }
    return path;
}

} // namespace exec

/*
 * Looks up a tool by name, starts it without a shell and waits, with no time limit, until it ends.
 * Both ways of running go through the same lookup and give the tool merged output and an empty
 * standard input. One gathers the output into a Result, whose message explains a failure; the
 * other forwards it line by line while the tool works.
 */
#include "ToolRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

QString ToolRunner::Result::message(const QString& tool) const
{
    if (!started)
        return QStringLiteral("%1 is not installed or could not be started").arg(tool);
    const QString said = QString::fromUtf8(output).trimmed();
    return said.isEmpty() ? QStringLiteral("%1 failed (exit status %2)").arg(tool).arg(exitCode) : said;
}

QString ToolRunner::find(const QString& name)
{
    QStringList folders = qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    // Appended after the PATH entries, so a match in the user's own PATH wins.
    for (const char* extra : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
        if (!folders.contains(QLatin1String(extra)))
            folders.append(QLatin1String(extra));
    for (const QString& folder : folders) {
        const QFileInfo candidate(QDir(folder).filePath(name));
        if (candidate.isFile() && candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

ToolRunner::Result ToolRunner::run(const QString& name, const QStringList& arguments)
{
    Result result;
    const QString program = find(name);
    if (program.isEmpty())
        return result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A tool that asks a question reads end of file instead of waiting forever for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return result;
    result.started = true;
    process.waitForFinished(-1);
    result.output = process.readAll();
    // A crashed tool has no meaningful exit code; -1 keeps succeeded() false.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

int ToolRunner::stream(const QString& name, const QStringList& arguments, FILE* out)
{
    const QString program = find(name);
    if (program.isEmpty())
        return -1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return -1;
    const auto pass = [out](const QByteArray& line) {
        std::fwrite(line.constData(), 1, size_t(line.size()), out);
        std::fflush(out);
    };
    for (;;) {
        const bool more = process.waitForReadyRead(-1);
        // An unfinished line stays buffered until its newline arrives or the process ends.
        while (process.canReadLine())
            pass(process.readLine());
        if (!more && process.state() == QProcess::NotRunning)
            break;
    }
    process.waitForFinished(-1);
    // Picks up a last line without a newline: "done" goes out as "done\n".
    QByteArray rest = process.readAll();
    if (!rest.isEmpty()) {
        if (!rest.endsWith('\n'))
            rest.append('\n');
        pass(rest);
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

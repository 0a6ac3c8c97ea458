/*
 * Runs a program to its end and returns its exit code with what it wrote. Output goes to files in
 * a temporary folder instead of pipes, so a child that writes a lot does not stall waiting for a
 * reader; the files are read after waitpid has seen it exit.
 */
#include "tests/support/CliProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CliRun runProgram(const char* program, const QList<QByteArray>& args,
                  const QList<QByteArray>& extraEnvironment, const QByteArray& cwd)
{
    QTemporaryDir dir;
    const QByteArray outPath = QFile::encodeName(dir.path() + "/out");
    const QByteArray errPath = QFile::encodeName(dir.path() + "/err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!cwd.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, cwd.constData());
    QList<QByteArray> argv{program};
    argv += args;
    std::vector<char*> rawArgs;
    // data() gives each string its own writable bytes; the pointers hold as long as argv is not
    // changed before the spawn.
    for (QByteArray& a : argv)
        rawArgs.push_back(a.data());
    rawArgs.push_back(nullptr);
    // Extra entries come before the inherited ones, so a lookup that takes the first match, as
    // glibc's getenv does, finds them first.
    QList<QByteArray> env = extraEnvironment;
    for (char** e = environ; *e; ++e)
        env << QByteArray(*e);
    std::vector<char*> rawEnv;
    for (QByteArray& e : env)
        rawEnv.push_back(e.data());
    rawEnv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, rawArgs.data(), rawEnv.data());
    posix_spawn_file_actions_destroy(&actions);
    CliRun run;
    if (spawned != 0)
        return run;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = contents(dir.path() + "/out");
    run.err = contents(dir.path() + "/err");
    return run;
}

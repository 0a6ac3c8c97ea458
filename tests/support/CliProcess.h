#pragma once
// Runs a program of the build (the command line) as a user would: arguments handed over as their
// exact bytes (QProcess would pass them through text), standard input empty, both outputs kept.

#include <QByteArray>
#include <QList>

struct CliRun {
    int exitCode = -1; // -1: not started, or ended by a signal
    QByteArray out, err;
};

// extraEnvironment: "NAME=value" entries put before this process's own; cwd empty: this one's.
CliRun runProgram(const char* program, const QList<QByteArray>& args,
                  const QList<QByteArray>& extraEnvironment = {}, const QByteArray& cwd = {});

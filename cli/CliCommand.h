#pragma once
// The commands of the command-line face. Each command is a function of its own arguments (after
// the command name); the platform is installed before it runs. Exit status: 0 success, 1 failure,
// 2 bad argument (after one usage line on standard error).

#include <QStringList>

#include <cstdio>

struct CliCommand {
    const char* name;
    const char* usage;   // e.g. "junk [--json]"
    const char* summary; // one line for --help
    int (*run)(const QStringList& args);
};

// Every command, in the order --help lists them.
const QList<CliCommand>& cliCommands();

// Prints "brindle: <message>" and the command's usage line to standard error; returns 2.
int cliUsageError(const CliCommand& command, const QString& message);

// Writes bytes to standard output as they are.
void cliWrite(const QByteArray& bytes);

#pragma once
// Finds and runs the system's disk tools (lsblk, mkfs.*, fsck, label tools, udisksctl, mount)
// with an argument vector, never through a shell.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>

class ToolRunner {
public:
    struct Result {
        bool started = false;
        int exitCode = -1;
        QByteArray output; // standard output and error, merged
        bool succeeded() const { return started && exitCode == 0; }
        // What to tell the user when it failed: the tool's own last words.
        QString message(const QString& tool) const;
    };

    // The executable for a tool: PATH first, then the system folders an ordinary user's PATH
    // often lacks. Empty when not found.
    static QString find(const QString& name);
    static Result run(const QString& name, const QStringList& arguments);
    // Runs with every line of its output passed on to out as it arrives. The exit code, -1 when
    // it could not be started or did not end normally.
    static int stream(const QString& name, const QStringList& arguments, FILE* out);
};

#pragma once
// Small helpers of the stress suite: files with exact-byte names and sizes, and a snapshot of a
// tree's regular files.

#include <QByteArray>
#include <QList>

#include "tests/support/CliProcess.h"

namespace stress {

// Writes content to path (any bytes in the name); parents must exist.
void writeFile(const QByteArray& path, const QByteArray& content);
QByteArray readFile(const QByteArray& path);
void makeFolder(const QByteArray& path);
// Size of the item itself (-1 when missing).
qint64 sizeOf(const QByteArray& path);
// Open descriptors and threads of this process.
int openDescriptors();
// What each open descriptor refers to, one per line (for failure messages).
QByteArray descriptorTargets();
int threads();

// Runs the brindle command line with these exact argument bytes in the folder cwd.
CliRun brindle(const QList<QByteArray>& args, const QByteArray& cwd);

} // namespace stress

#pragma once
// Test helpers: the temporary home every test binary runs in, fixture trees, fake commands.

#include <QByteArray>
#include <QList>
#include <QString>

namespace TestEnv {

// The temporary folder that stands in for the user's home in this test binary.
QString home();

// Writes a file (creating its folders) with the given content; returns its path.
QString writeFile(const QString& path, const QByteArray& content);
// A file of exactly size bytes.
QString writeSizedFile(const QString& path, qint64 size);
// A sparse file of size bytes holding data only in the 4 KiB blocks at the offsets given.
QString writeSparseFile(const QString& path, qint64 size, const QList<qint64>& dataAt);
// A further name (hard link) for the file at path.
bool hardLink(const QString& path, const QString& linkPath);
// The bytes the file system allocated for the entry, its links not followed.
quint64 diskBytes(const QString& path);
// A symbolic link at linkPath pointing to target.
bool symlink(const QString& target, const QString& linkPath);
// An executable script at dir/name with the given body (a "#!/bin/sh" line is added).
QString writeScript(const QString& dir, const QString& name, const QByteArray& body);

} // namespace TestEnv

#pragma once
// Test helpers: the temporary home every test binary runs in, fixture trees, fake commands.

#include <QByteArray>
#include <QString>

namespace TestEnv {

// The temporary folder that stands in for the user's home in this test binary.
QString home();

// Writes a file (creating its folders) with the given content; returns its path.
QString writeFile(const QString& path, const QByteArray& content);
// A file of exactly size bytes.
QString writeSizedFile(const QString& path, qint64 size);
// A symbolic link at linkPath pointing to target.
bool symlink(const QString& target, const QString& linkPath);
// An executable script at dir/name with the given body (a "#!/bin/sh" line is added).
QString writeScript(const QString& dir, const QString& name, const QByteArray& body);

} // namespace TestEnv

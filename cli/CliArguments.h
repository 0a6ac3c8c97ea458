#pragma once
// Command-line arguments as exact bytes. A name on a Unix system is any bytes, not text: the
// arguments are decoded as UTF-8 with every byte that is not part of valid UTF-8 kept as the lone
// surrogate U+DC00+byte (which valid UTF-8 can never produce), and cliBytes() turns such a text
// back into the very bytes that were given. Path arguments must go through cliBytes() (or
// cliAbsolutePath()), never through QFile::encodeName or toUtf8, which lose those bytes.

#include <QByteArray>
#include <QString>
#include <QStringList>

// argv[0..argc) decoded losslessly.
QStringList cliArguments(int argc, char** argv);
QString cliDecode(const QByteArray& bytes);
// The exact bytes of an argument decoded by cliArguments.
QByteArray cliBytes(const QString& argument);
// The argument as an absolute path in bytes: relative to the working folder, "." and empty
// components dropped, ".." taken back one component, no trailing "/".
QByteArray cliAbsolutePath(const QString& argument);
// The path as text for the parts of the program that keep paths as text (login items, uninstaller
// records); false when its bytes are not UTF-8, which such text cannot hold without losing them.
bool cliPathAsText(const QByteArray& path, QString* text);

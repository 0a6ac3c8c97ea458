#pragma once
// The plain removal of a duplicate copy (a file, or a whole application bundle): never follows a
// symbolic link (a link is removed as itself), refuses "/", empty and relative paths. Any thread.

#include <QByteArray>

namespace DuplicateRemover {

// True when nothing is left at path afterwards.
bool removePath(const QByteArray& path);

} // namespace DuplicateRemover

#pragma once
// The ordinary (unprivileged) removal of one item the user chose, in the file system's own byte
// form of its path. Symbolic links are never followed: a link is removed, not its target. "/",
// empty and relative paths are refused. Stateless; callable from any thread.

#include <QByteArray>
#include <QString>

namespace exec {

class FileRemoval {
public:
    // Whether a path may be removed at all: absolute, not "/", no "." or ".." components.
    static bool isRemovablePath(const QByteArray& fsPath);
    // The path's file-system form (its exact bytes); empty when it has none (empty, or a NUL inside).
    static QByteArray fileSystemRepresentation(const QString& path);

    // Whether we may remove the item as we are: its folder is writable and, for a folder, the
    // folder itself too. False for a missing item.
    static bool isDeletableFileAtPath(const QByteArray& fsPath);
    // Gives the owner the rights removal needs (a link is left as it is). False with *error when
    // that fails. Others' rights stay as they were.
    static bool makeDeletable(const QByteArray& fsPath, QString* error);
    // Removes the item, a folder with everything in it; the user's own read-only folders inside
    // are opened up on the way. True when nothing is left (a missing item counts).
    static bool removeItem(const QByteArray& fsPath, QString* error = nullptr);
};

} // namespace exec

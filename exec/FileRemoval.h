#pragma once
// The ordinary (unprivileged) removal of one item the user chose, in the file system's own byte
// form of its path, over the anchored walk of platform/SafeTree. Symbolic links are never
// followed: a link is removed, not its target; no mount point inside is crossed. "/", empty and
// relative paths are refused. Stateless; callable from any thread.

#include <QByteArray>
#include <QList>
#include <QString>

namespace exec {

class FileRemoval {
public:
    // Whether a path may be removed at all: absolute, not "/", no "." or ".." components.
    static bool isRemovablePath(const QByteArray& fsPath);
    // The path's file-system form (its exact bytes); empty when it has none (empty, a NUL inside, or
    // U+FFFD, the mark of bytes lost on the way to text).
    static QByteArray fileSystemRepresentation(const QString& path);

    // Whether we may remove the item as we are: its folder is writable and, for a folder, the
    // folder itself too. False for a missing item.
    static bool isDeletableFileAtPath(const QByteArray& fsPath);
    // Gives the owner the rights removal needs (a link is left as it is), through a descriptor of
    // the item itself. False with *error when that fails. Others' rights stay as they were.
    static bool makeDeletable(const QByteArray& fsPath, QString* error);

    enum class Result {
        Removed, // nothing is left (a missing item counts)
        Failed,  // something is left for a reason more rights could overcome
        Refused, // the path was refused, or something inside changed under us or is a mount
                 // point: more rights must not be tried on it
    };
    // Removes the item, a folder with everything in it; the user's own read-only folders inside
    // are opened up on the way. The item's folder is opened as fsPath names it.
    static Result remove(const QByteArray& fsPath, QString* error = nullptr);
    // The same for an item the user chose below location (a folder that fsPath starts with):
    // nothing between location and the item is reached through a link.
    static Result remove(const QByteArray& location, const QByteArray& fsPath, QString* error = nullptr);
    // remove(fsPath) == Removed.
    static bool removeItem(const QByteArray& fsPath, QString* error = nullptr);

    // Moves the item, reached as remove reaches it, into the trash of its own file system (the
    // platform's trash places); nothing is copied and nothing deleted. Removed: nothing is left
    // where it was (it is in the trash, *trashedAs says where, or it was missing); Failed: it is
    // where it was, *error says why (no usable trash on its file system among others).
    static Result trash(const QByteArray& fsPath, QString* error = nullptr, QByteArray* trashedAs = nullptr);
    static Result trash(const QByteArray& location, const QByteArray& fsPath, QString* error = nullptr,
                        QByteArray* trashedAs = nullptr);

    // The components of fsPath below location, or false when fsPath is not strictly below it.
    static bool componentsBelow(const QByteArray& location, const QByteArray& fsPath, QList<QByteArray>* out);
};

} // namespace exec

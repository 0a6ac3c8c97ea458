#pragma once
// Replaces a copy of a file with a link to the copy kept, so every path keeps its content and the
// copy's space comes back: a hard link (the copy's path becomes another name of the kept file) or
// a reflink (a file of its own that shares the kept file's blocks, FICLONE on btrfs and XFS).
//
// Both files are reached from the folder the user chose, one component at a time without following
// a link or crossing a mount (platform/SafeTree). Right before acting, the copy must still be the
// file that was listed (device, inode, size, modification time) and byte-identical to the kept one.
// The replacement is made under a temporary name in the copy's folder and renamed over the copy, so
// the path always names either the old file or the new one; any failure removes the temporary and
// leaves the copy as it was. A reflink that the file system cannot make fails: never a plain copy.
//
// Stateless; callable from any thread.

#include <QByteArray>
#include <QString>

namespace exec {

class DuplicateLinker {
public:
    enum class Kind { Hard, Reflink };

    // A file as the search listed it. Zero device and inode: only its kind and content are checked;
    // a negative time: not checked.
    struct Listed {
        QByteArray path;
        quint64 device = 0;
        quint64 inode = 0;
        quint64 size = 0;
        qint64 mtimeMs = -1;
    };

    enum class Status {
        Replaced,      // the path now names the kept file (hard) or a clone of it (reflink)
        AlreadyLinked, // it already was the kept file: nothing to do
        Refused,       // left untouched on purpose (see Reason)
        Failed,        // an attempt failed (errno); the path still holds the copy
    };
    enum class Reason {
        None,
        NotBelow,        // not a path strictly below the chosen folder
        Unreachable,     // missing, or reached only through a link or across a mount
        NotRegularFile,  // a folder (a bundle), a link or a special file
        Changed,         // no longer the file that was listed
        KeptChanged,     // the kept file is no longer the file that was listed
        ContentDiffers,  // no longer byte-identical to the kept file
        OtherFileSystem, // on another file system than the kept file
        OwnerOrModeDiffer, // a hard link would give the copy the kept file's owner and permissions
        NoReflink,       // the file system cannot share blocks between these files
        SystemError,     // errno says what
    };
    struct Result {
        Status status = Status::Failed;
        Reason reason = Reason::None;
        int error = 0;       // errno of SystemError (and of NoReflink)
        QString detail;      // what the walk reported for Unreachable
        quint64 freed = 0;   // bytes the copy occupied and no other path keeps (Replaced only)

        bool done() const { return status == Status::Replaced || status == Status::AlreadyLinked; }
        // "replaced", "already-linked", "refused", "failed".
        const char* statusName() const;
        // Why, in English (empty when done).
        QString text() const;
    };

    // Replaces copy with a link to kept. location is the folder the user chose; both paths lie
    // strictly below it.
    static Result replace(const QByteArray& location, const Listed& kept, const Listed& copy, Kind kind);

    // Whether the item at item.path (below location, reached as replace reaches it) is still the
    // one listed; otherwise false with *why (a refusal). Files are compared by identity, size and
    // time; a folder (a bundle) only by being a folder.
    static bool verify(const QByteArray& location, const Listed& item, Result* why);
};

} // namespace exec

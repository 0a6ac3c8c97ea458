#pragma once
// Logical size of a file or a whole folder tree, links never followed. One directory listing per
// folder (the entry type comes from the listing), one fstatat per entry relative to its folder's
// descriptor: no path is resolved again from the root. Folders that vanish or cannot be read
// contribute nothing. Safe from any thread.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>

namespace TreeSize {

enum class Kind { Missing, Link, File, Folder, UnreadableFolder };

struct Result {
    quint64 bytes = 0;
    Kind kind = Kind::Missing;
};

// The size of the item at the (local 8-bit encoded) path. A symbolic link counts with its own
// size; a folder with the sum of the sizes of everything below it (the folders themselves add
// nothing). A set stop flag ends the walk early with what was summed so far.
Result measure(const QByteArray& path, const std::atomic<bool>* stop = nullptr);

// The tree size below an open folder descriptor, which it takes over and closes.
quint64 folderSize(int dirFd, const std::atomic<bool>* stop = nullptr);

// Tests only: called with each entry's folder and name just before it is examined, on the
// measuring thread, so a test can change the tree at a known point. Set it while nothing measures.
void setTestHook(std::function<void(int dirFd, const char* name)> hook);

} // namespace TreeSize

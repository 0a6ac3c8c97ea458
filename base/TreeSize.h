#pragma once
// Logical size of a file or a whole folder tree, links never followed, and the space it takes on
// the disk. One directory listing per folder (the entry type comes from the listing), one fstatat
// per entry relative to its folder's descriptor: no path is resolved again from the root. Folders
// that vanish or cannot be read contribute nothing. Safe from any thread.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

struct stat;

// What a size counts. Logical: the data size, what every tool shows by default. Disk: the blocks
// allocated for the data (a sparse file takes less than its size, a small file a whole block),
// a file with several links counted once.
enum class SizeMeasure { Logical, Disk };

namespace TreeSize {

// The allocated bytes of an entry, from the status the walk makes anyway.
quint64 diskBytes(const struct stat& st);

// The files with more than one link a measurement has met, with their allocated bytes: a second
// path to one of them adds no disk usage. Only such files are kept, so the record stays small.
// Not thread-safe: one per walking thread, or behind the caller's lock.
class LinkedFiles {
public:
    // Whether the file is new here; its bytes are recorded the first time.
    bool add(quint64 device, quint64 inode, quint64 bytes);
    // Takes in every file of other and answers the bytes of those already recorded here (what
    // other counted that this record has counted before).
    quint64 absorb(const LinkedFiles& other);
    bool isEmpty() const { return m_files.empty(); }
    void clear() { m_files.clear(); }

private:
    struct Hash {
        size_t operator()(const std::pair<quint64, quint64>& p) const
        {
            return std::hash<quint64>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    std::unordered_map<std::pair<quint64, quint64>, quint64, Hash> m_files;
};

// The disk usage of a file with this status, counting each multiply linked file once in links.
quint64 countedDiskBytes(const struct stat& st, LinkedFiles& links);

enum class Kind { Missing, Link, File, Folder, UnreadableFolder };

struct Result {
    quint64 bytes = 0;     // logical
    quint64 diskBytes = 0; // allocated; the folders' own blocks are not counted, as their bytes are not
    Kind kind = Kind::Missing;
    quint64 size(SizeMeasure measure) const { return measure == SizeMeasure::Disk ? diskBytes : bytes; }
};

// The size of the item at the (local 8-bit encoded) path. A symbolic link counts with its own
// size; a folder with the sum of the sizes of everything below it (the folders themselves add
// nothing). A set stop flag ends the walk early with what was summed so far. Files with several
// links count once in the disk usage, within this measurement or, when links is given, within
// everything measured with it (the caller collects them there).
Result measure(const QByteArray& path, const std::atomic<bool>* stop = nullptr, LinkedFiles* links = nullptr);

// The tree sizes below an open folder descriptor, which it takes over and closes.
Result folderSize(int dirFd, const std::atomic<bool>* stop = nullptr, LinkedFiles* links = nullptr);

// Tests only: called with each entry's folder and name just before it is examined, on the
// measuring thread, so a test can change the tree at a known point. Set it while nothing measures.
void setTestHook(std::function<void(int dirFd, const char* name)> hook);

} // namespace TreeSize

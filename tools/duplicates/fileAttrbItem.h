#pragma once
// One candidate file of a duplicate search. Made by the walker, filled with digests by the
// engine (on one worker at a time), then read by the result tree on the UI thread after the
// search has ended. Paths are kept as the file system's own bytes so any name survives.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace DupPath {
// The file system's bytes of a path and back, losslessly on this system.
QByteArray encode(const QString& path);
QString decode(const QByteArray& path);
// Last component and its extension (text after the last dot, empty when none).
QByteArray lastComponent(const QByteArray& path);
QByteArray extension(const QByteArray& name);
// open(2) of path with flags, also for a path too long for one system call: the folders on the
// way are then opened in pieces that fit, each relative to the last, which means the same as one
// open of the whole path. -1 with errno set on failure.
int open(const QByteArray& path, int flags);
// Hash of a pair of 64-bit values: a file's (device, inode), a pair of digests.
struct PairHash {
    size_t operator()(const std::pair<uint64_t, uint64_t>& p) const
    {
        return std::hash<uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
    }
};
// "." or "..", the entries a folder listing skips.
inline bool isDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}
} // namespace DupPath

class fileAttrbItem {
public:
    QByteArray filePathName; // absolute path, exact bytes
    uint64_t fileSize = 0;
    // The disk space removing this path frees: its allocated bytes, 0 when the file has other
    // links (they keep the data).
    uint64_t diskSize = 0;
    uint64_t md5 = 0;    // CRC-64 of the whole content; 0 = not computed
    uint64_t md5_1k = 0; // CRC-64 of the first 1024 bytes; 0 = not computed
    QDateTime ModificationDate;
    // Which file this is (device and inode, from the walk); two paths of one file are one
    // candidate. 0/0: not known.
    uint64_t device = 0;
    uint64_t inode = 0;

    // Last component of filePathName (worked out on demand: tens of thousands of records are kept).
    QByteArray fileName() const { return DupPath::lastComponent(filePathName); }
    QString path() const;
    QString name() const;

    // Same content: both digests present and equal. False for a missing record.
    static bool isEqual(const fileAttrbItem* a, const fileAttrbItem* otherObject);
};

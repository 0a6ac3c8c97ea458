/*
 * Sums the logical and allocated sizes of a tree by descending through open folder descriptors.
 * measure finds out what the path is and, for a folder, opens it and calls folderSize; addFolder
 * then recurses, adding to one Result and one LinkedFiles shared by the whole walk. Each level
 * owns its descriptor until its listing ends, so nested folders hold one open descriptor per
 * level.
 */
#include "base/TreeSize.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeSize {
namespace {

// With O_NOFOLLOW and O_DIRECTORY the open fails if the folder was replaced by a link or a file
// after it was listed.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

std::function<void(int, const char*)>& testHook()
{
    static std::function<void(int, const char*)> hook;
    return hook;
}

void addFolder(int dirFd, const std::atomic<bool>* stop, LinkedFiles& links, Result& total)
{
    // On success the stream owns dirFd and closedir closes it; on failure it must be closed here.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        // Once the flag is set, each level stops at its next entry, so the whole recursion unwinds
        // with the sums made so far.
        if (stopped(stop))
            break;
        if (testHook())
            testHook()(fd, name);
        if (e->d_type == DT_DIR) {
            const int sub = openat(fd, name, kDirFlags);
            if (sub >= 0)
                addFolder(sub, stop, links, total);
            continue;
        }
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished meanwhile
        if (S_ISDIR(st.st_mode)) { // file systems that do not report the type in the listing
            const int sub = openat(fd, name, kDirFlags);
            if (sub >= 0)
                addFolder(sub, stop, links, total);
        } else {
            // The logical size is added for every path, the disk size once per file: two links to
            // a 4096-byte file in one 4096-byte block add 8192 and 4096.
            total.bytes += quint64(st.st_size);
            total.diskBytes += countedDiskBytes(st, links);
        }
    }
    closedir(dir);
}

} // namespace

// st_blocks is in units of 512 bytes, whatever the file system's block size: 8 blocks are 4096
// bytes.
quint64 diskBytes(const struct stat& st) { return quint64(st.st_blocks) * 512; }

bool LinkedFiles::add(quint64 device, quint64 inode, quint64 bytes)
{
    return m_files.try_emplace({device, inode}, bytes).second;
}

// When two walks with separate records are merged, the result is what the sum of their disk sizes
// counts twice.
quint64 LinkedFiles::absorb(const LinkedFiles& other)
{
    quint64 known = 0;
    for (const auto& [file, bytes] : other.m_files)
        if (!m_files.try_emplace(file, bytes).second)
            known += bytes;
    return known;
}

quint64 countedDiskBytes(const struct stat& st, LinkedFiles& links)
{
    const quint64 bytes = diskBytes(st);
    // The link count is tested first, so a file with a single link never enters the record.
    if (st.st_nlink > 1 && !S_ISDIR(st.st_mode) && !links.add(quint64(st.st_dev), quint64(st.st_ino), bytes))
        return 0;
    return bytes;
}

Result folderSize(int dirFd, const std::atomic<bool>* stop, LinkedFiles* links)
{
    // Used when the caller gives no record: repeated links are then recognised within this call
    // only.
    LinkedFiles own;
    Result total;
    total.kind = Kind::Folder;
    addFolder(dirFd, stop, links ? *links : own, total);
    return total;
}

void setTestHook(std::function<void(int dirFd, const char* name)> hook)
{
    testHook() = std::move(hook);
}

Result measure(const QByteArray& path, const std::atomic<bool>* stop, LinkedFiles* links)
{
    Result r;
    struct stat st;
    if (path.isEmpty() || lstat(path.constData(), &st) != 0)
        return r;
    if (!S_ISDIR(st.st_mode)) {
        LinkedFiles own;
        r.kind = S_ISLNK(st.st_mode) ? Kind::Link : Kind::File;
        r.bytes = quint64(st.st_size);
        r.diskBytes = countedDiskBytes(st, links ? *links : own);
        return r;
    }
    const int fd = ::open(path.constData(), kDirFlags);
    if (fd < 0) {
        r.kind = Kind::UnreadableFolder;
        return r;
    }
    return folderSize(fd, stop, links);
}

} // namespace TreeSize

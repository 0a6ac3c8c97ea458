#pragma once
// Reading a file without leaving it in the system's file cache: what was cached before the read
// stays cached (so a second search does not go back to the disk), what the read brought in is
// dropped again. One object per file being read, on one thread.

#include <QByteArray>

#include <cstdint>
#include <vector>

class UncachedRead {
public:
    UncachedRead() = default;
    UncachedRead(const UncachedRead&) = delete;
    UncachedRead& operator=(const UncachedRead&) = delete;
    ~UncachedRead();

    // Opens read-only (any path length); false (errno set) on failure. The first open of a file also notes
    // which of its first `watchLength` bytes are cached; reopening keeps that note. Without
    // followLink a final symbolic link is refused (ELOOP) instead of read through.
    bool open(const QByteArray& path, uint64_t watchLength, bool followLink = true);
    // A fresh descriptor for the same file (positioned at 0); the residency note carries over.
    bool reopen(const QByteArray& path);
    // Closes the descriptor after dropping what it brought into the cache.
    void close();
    bool seek(uint64_t offset);
    // Reads bring in only what they ask for (a first-kilobyte read of many files). Nothing to do,
    // and no system call, when the watched range is cached already.
    void noReadAhead();
    // Like read(2), retrying on EINTR.
    long read(void* buffer, size_t length);

    int fd() const { return m_fd; }
    // The size of the open file, and which file it is when asked.
    bool currentSize(uint64_t* size, uint64_t* device = nullptr, uint64_t* inode = nullptr) const;

private:
    void dropUpTo(uint64_t end);

    int m_fd = -1;
    uint64_t m_position = 0;
    uint64_t m_watchLength = 0;
    uint64_t m_dropped = 0;      // bytes below this offset were already released
    bool m_haveSnapshot = false; // the residency note is trustworthy
    bool m_snapshotTaken = false;
    bool m_allCached = false; // every watched page was cached at the first open
    bool m_followLink = true;
    std::vector<unsigned char> m_resident; // one entry per page: cached before the first read
};

#include "tools/duplicates/UncachedRead.h"

#include "tools/duplicates/fileAttrbItem.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

#if !defined(F_NOCACHE) && defined(__linux__)
// How many pages of a range are cached, in one call (Linux 6.5 and later; the number is the same
// on every architecture).
struct CacheStatRange {
    uint64_t off;
    uint64_t len;
};
struct CacheStat {
    uint64_t nr_cache, nr_dirty, nr_writeback, nr_evicted, nr_recently_evicted;
};
constexpr long kSysCachestat = 451;

// -1: unknown (older kernel), else the number of cached pages in [0, length).
long long cachedPages(int fd, uint64_t length)
{
    static std::atomic<bool> unsupported{false};
    if (unsupported)
        return -1;
    CacheStatRange range{0, length};
    CacheStat stat{};
    if (syscall(kSysCachestat, fd, &range, &stat, 0) != 0) {
        if (errno == ENOSYS)
            unsupported = true;
        return -1;
    }
    return (long long)stat.nr_cache;
}
#endif

long pageSize()
{
    static const long size = sysconf(_SC_PAGESIZE);
    return size > 0 ? size : 4096;
}

// Asked once: a search reads tens of thousands of files.
uid_t effectiveUser()
{
    static const uid_t uid = geteuid();
    return uid;
}

} // namespace

namespace {

// Whether the path (links followed) names a regular file, found out without opening it for reading.
bool isRegularFile(const QByteArray& path)
{
    struct stat st;
#ifdef O_PATH
    const int probe = DupPath::open(path, O_PATH);
    if (probe < 0)
        return false;
    const bool regular = fstat(probe, &st) == 0 && S_ISREG(st.st_mode);
    ::close(probe);
    return regular;
#else
    return ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

} // namespace

UncachedRead::~UncachedRead()
{
    close();
}

bool UncachedRead::reopen(const QByteArray& path)
{
    if (m_fd >= 0)
        ::close(m_fd); // what was read so far is already released; the rest comes later
    m_fd = -1;
    return open(path, m_watchLength, m_followLink);
}

bool UncachedRead::open(const QByteArray& path, uint64_t watchLength, bool followLink)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_followLink = followLink;
    // Only regular files are read. The walk saw one at the path; an item reached through a link
    // (a bundle's members) is looked at through O_PATH first, so a FIFO or device node behind the
    // link is never opened for reading. O_NONBLOCK keeps the open from waiting should a FIFO have
    // taken the file's place since the walk (its reads then come up short and the file is
    // dropped); for a regular file it changes nothing.
    if (followLink && !isRegularFile(path)) {
        errno = EINVAL;
        return false;
    }
    m_fd = DupPath::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW));
    if (m_fd < 0)
        return false;
    m_position = 0;
#if defined(F_NOCACHE)
    // The system keeps cached data and does not cache what this descriptor reads.
    fcntl(m_fd, F_NOCACHE, 1);
    (void)watchLength;
#else
    if (!m_snapshotTaken) {
        m_snapshotTaken = true;
        m_watchLength = watchLength;
        m_dropped = 0;
        const uint64_t pages = (watchLength + pageSize() - 1) / pageSize();
        const long long cached = watchLength > 0 ? cachedPages(m_fd, watchLength) : 0;
        // mincore tells which pages are cached only to the file's owner (or root); for anyone
        // else the note would be wrong, so nothing is dropped then. Asked only when needed.
        auto trustworthy = [this] {
            struct stat st;
            return effectiveUser() == 0 || (fstat(m_fd, &st) == 0 && st.st_uid == effectiveUser());
        };
        if (cached >= 0 && uint64_t(cached) >= pages) {
            // All cached: nothing to note, nothing to drop.
            m_allCached = true;
        } else if (cached == 0) {
            m_resident.assign(pages, 0);
            m_haveSnapshot = true;
        } else if (watchLength > 0 && trustworthy()) {
            void* map = mmap(nullptr, watchLength, PROT_READ, MAP_SHARED, m_fd, 0);
            if (map != MAP_FAILED) {
                m_resident.assign(pages, 0);
                m_haveSnapshot = mincore(map, watchLength, m_resident.data()) == 0;
                munmap(map, watchLength);
            }
        }
    }
#endif
    return true;
}

void UncachedRead::noReadAhead()
{
    if (m_allCached)
        return;
#if defined(F_RDAHEAD)
    fcntl(m_fd, F_RDAHEAD, 0);
#elif defined(POSIX_FADV_RANDOM)
    posix_fadvise(m_fd, 0, 0, POSIX_FADV_RANDOM);
#endif
}

bool UncachedRead::seek(uint64_t offset)
{
    if (m_fd < 0 || lseek(m_fd, off_t(offset), SEEK_SET) < 0)
        return false;
    m_position = offset;
    return true;
}

long UncachedRead::read(void* buffer, size_t length)
{
    long n;
    do {
        n = ::read(m_fd, buffer, length);
    } while (n < 0 && errno == EINTR);
    if (n > 0) {
        m_position += uint64_t(n);
        dropUpTo(m_position);
    }
    return n;
}

bool UncachedRead::currentSize(uint64_t* size, uint64_t* device, uint64_t* inode) const
{
    struct stat st;
    if (m_fd < 0 || fstat(m_fd, &st) != 0)
        return false;
    *size = uint64_t(st.st_size);
    if (device)
        *device = uint64_t(st.st_dev);
    if (inode)
        *inode = uint64_t(st.st_ino);
    return true;
}

void UncachedRead::dropUpTo(uint64_t end)
{
#if defined(POSIX_FADV_DONTNEED) && !defined(F_NOCACHE)
    if (!m_haveSnapshot)
        return;
    end = std::min(end, m_watchLength);
    const uint64_t page = uint64_t(pageSize());
    // Whole pages only: a partly read page may still be wanted by the next block.
    uint64_t from = m_dropped / page;
    const uint64_t to = end == m_watchLength ? m_resident.size() : end / page;
    while (from < to) {
        if (m_resident[from] & 1) {
            ++from;
            continue;
        }
        uint64_t run = from;
        while (run < to && !(m_resident[run] & 1))
            ++run;
        posix_fadvise(m_fd, off_t(from * page), off_t((run - from) * page), POSIX_FADV_DONTNEED);
        from = run;
    }
    m_dropped = std::max(m_dropped, to * page);
#else
    (void)end;
#endif
}

void UncachedRead::close()
{
    if (m_fd < 0)
        return;
    // Read-ahead beyond the last read belongs to this read too.
    dropUpTo(m_watchLength);
    ::close(m_fd);
    m_fd = -1;
}

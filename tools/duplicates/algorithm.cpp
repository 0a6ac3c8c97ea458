#include "tools/duplicates/algorithm.h"

#include "base/Log.h"
#include "tools/duplicates/UncachedRead.h"
#include "tools/duplicates/crc.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>

algorithm::Block::Block()
{
    void* p = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    data = static_cast<unsigned char*>(p);
}

algorithm::Block::~Block()
{
    munmap(data, kBlockSize);
}

algorithm::algorithm() = default;

uint64_t algorithm::getFileSize(const QByteArray& path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

namespace {

// The file opened must be the one the walk saw: not the target of a link listed as itself, nor
// one of another size. Records of the walk carry their size and identity; for them a final link is
// refused at the open and the size is checked by counting the bytes read, so a digest costs no
// further status call (the walk's one fstatat per file is all). Records without an identity
// (bundle members, which keep a link's own size and are read through it) ask the open file.
struct Opened {
    uint64_t size = 0;
    bool fromWalk = false;

    bool open(UncachedRead& file, const fileAttrbItem& item, uint64_t watchLength)
    {
        fromWalk = item.inode != 0;
        size = item.fileSize;
        return file.open(item.filePathName, watchLength, !fromWalk);
    }
    // For a record without an identity: the open file's size.
    bool readSize(const UncachedRead& file) { return fromWalk || file.currentSize(&size); }
    bool sizeMatches(const fileAttrbItem& item, bool checkSize) const
    {
        return !checkSize || size == item.fileSize;
    }
};

// A link refused at the open is not a failure worth a log line: it is not a candidate's content.
bool refusedLink(const fileAttrbItem& item)
{
    return item.inode != 0 && errno == ELOOP;
}

} // namespace

bool algorithm::getMD5_1K(fileAttrbItem& item)
{
    UncachedRead file;
    Opened opened;
    if (!opened.open(file, item, std::min<uint64_t>(item.fileSize, kBlockSize))) {
        if (!refusedLink(item))
            blog("open file:%@ failed", item.path());
        return false;
    }
    if (!opened.readSize(file) || !opened.sizeMatches(item, m_checkSize))
        return false;
    file.noReadAhead();
    const size_t want = size_t(std::min<uint64_t>(opened.size, 1024));
    // One byte more than a short file should hold shows that it grew since its size was taken.
    const size_t ask = want < 1024 ? want + 1 : want;
    size_t got = 0;
    while (got < ask) {
        const long n = file.read(m_Buf.get() + got, ask - got);
        if (n <= 0)
            break;
        got += size_t(n);
        if (got == want) // a short read at the expected size: the end of the file, no read for it
            break;
    }
    if (got != want)
        return false;
    item.md5_1k = crc::crc64(m_Buf.get(), uint32_t(got));
    return true;
}

bool algorithm::getMD5(fileAttrbItem& item)
{
    UncachedRead file;
    m_openCount = 1;
    Opened opened;
    if (!opened.open(file, item, item.fileSize)) {
        if (!refusedLink(item))
            blog("open file :%@ failed", item.path());
        return false;
    }
    if (!opened.readSize(file)) {
        blog("open file failed:%@", item.path());
        return false;
    }
    const uint64_t size = opened.size;
    if (size == 0 || !opened.sizeMatches(item, m_checkSize))
        return false;

    uint64_t value = crc::kStart;
    uint64_t head = 0; // the digest of the first kilobyte, a step of the whole one
    uint64_t total = 0;
    uint64_t sinceOpen = 0;
    for (;;) {
        if (sinceOpen > kReopenAfter) {
            if (!file.reopen(item.filePathName) || !file.seek(total)) {
                blog("open file :%@ failed", item.path());
                return false;
            }
            sinceOpen = 0;
            ++m_openCount;
        }
        // Fill the whole block: only a short block ends the file. A short read that reaches the
        // expected size is that end already (a file that grew gives more), so it needs no
        // further read to see the end.
        size_t got = 0;
        while (got < kBlockSize) {
            const long n = file.read(m_Buf.get() + got, kBlockSize - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += size_t(n);
            if (got < kBlockSize && total + got == size)
                break;
        }
        if (total == 0) {
            const uint32_t headLength = uint32_t(std::min<size_t>(got, 1024));
            head = crc::crc64Buffer(m_Buf.get(), headLength, true, value);
            value = crc::crc64Buffer(m_Buf.get() + headLength, uint32_t(got - headLength), false, head);
        } else {
            value = crc::crc64Buffer(m_Buf.get(), uint32_t(got), false, value);
        }
        total += got;
        sinceOpen += got;
        if (got < kBlockSize)
            break;
    }
    if (total != size)
        return false; // the file changed while it was read
    item.md5 = value;
    if (item.md5_1k == 0)
        item.md5_1k = head;
    return true;
}

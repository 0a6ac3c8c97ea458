#include "tools/duplicates/algorithm.h"

#include "base/Log.h"
#include "tools/duplicates/UncachedRead.h"
#include "tools/duplicates/crc.h"

#include <algorithm>
#include <sys/stat.h>

algorithm::algorithm() : m_Buf(new unsigned char[kBlockSize]) {}

uint64_t algorithm::getFileSize(const QByteArray& path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

namespace {

// The file opened is the one the walk saw: not the target of a link listed as itself, nor a file
// put in its place since. Records without an identity (bundle members) are not held to one.
struct Opened {
    uint64_t size = 0, device = 0, inode = 0;

    bool read(const UncachedRead& file) { return file.currentSize(&size, &device, &inode); }
    bool isThe(const fileAttrbItem& item, bool checkSize) const
    {
        if (checkSize && size != item.fileSize)
            return false;
        return item.inode == 0 || (device == item.device && inode == item.inode);
    }
};

} // namespace

bool algorithm::getMD5_1K(fileAttrbItem& item)
{
    UncachedRead file;
    if (!file.open(item.filePathName, std::min<uint64_t>(item.fileSize, kBlockSize))) {
        blog("open file:%@ failed", item.path());
        return false;
    }
    Opened opened;
    if (!opened.read(file) || !opened.isThe(item, m_checkSize))
        return false;
    file.noReadAhead();
    const size_t want = size_t(std::min<uint64_t>(opened.size, 1024));
    size_t got = 0;
    while (got < want) {
        const long n = file.read(m_Buf.get() + got, want - got);
        if (n <= 0)
            break;
        got += size_t(n);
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
    if (!file.open(item.filePathName, item.fileSize)) {
        blog("open file :%@ failed", item.path());
        return false;
    }
    Opened opened;
    if (!opened.read(file)) {
        blog("open file failed:%@", item.path());
        return false;
    }
    const uint64_t size = opened.size;
    if (size == 0 || !opened.isThe(item, m_checkSize))
        return false;

    uint64_t value = crc::kStart;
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
        // Fill the whole block: only a short block ends the file.
        size_t got = 0;
        while (got < kBlockSize) {
            const long n = file.read(m_Buf.get() + got, kBlockSize - got);
            if (n < 0)
                return false;
            if (n == 0)
                break;
            got += size_t(n);
        }
        value = crc::crc64Buffer(m_Buf.get(), uint32_t(got), total == 0, value);
        total += got;
        sinceOpen += got;
        if (got < kBlockSize)
            break;
    }
    if (total != size)
        return false; // the file changed while it was read
    item.md5 = value;
    return true;
}

/*
 * Converts paths between the file system's bytes and text, cuts names and extensions out of them,
 * and opens them whatever their total length. A record's text forms are decoded from its stored
 * bytes on each call, with nothing cached. Failures to open reach the caller as -1 with errno.
 */
#include "tools/duplicates/fileAttrbItem.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>

QString fileAttrbItem::path() const
{
    return DupPath::decode(filePathName);
}

QString fileAttrbItem::name() const
{
    return DupPath::decode(fileName());
}

// Zero stands for a digest not computed, so content whose CRC really is 0 never matches.
bool fileAttrbItem::isEqual(const fileAttrbItem* a, const fileAttrbItem* otherObject)
{
    return a && otherObject && a->md5 != 0 && otherObject->md5 != 0 && a->md5 == otherObject->md5;
}

namespace DupPath {

QByteArray encode(const QString& path)
{
    return QFile::encodeName(path);
}

QString decode(const QByteArray& path)
{
    return QFile::decodeName(path);
}

QByteArray lastComponent(const QByteArray& path)
{
    // Trailing slashes are skipped: "/a/b/" gives end 4, slash 2 and "b"; "/" alone gives an empty
    // name.
    qsizetype end = path.size();
    while (end > 1 && path[end - 1] == '/')
        --end;
    const qsizetype slash = path.lastIndexOf('/', end - 1);
    return path.mid(slash + 1, end - slash - 1);
}

QByteArray extension(const QByteArray& name)
{
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? QByteArray() : name.mid(dot + 1);
}

int open(const QByteArray& path, int flags)
{
    flags |= O_CLOEXEC;
    if (path.size() < PATH_MAX)
        return ::open(path.constData(), flags);
#ifdef O_PATH
    constexpr int kSearch = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kSearch = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    int dirFd = AT_FDCWD;
    auto closeDir = [&dirFd] {
        if (dirFd != AT_FDCWD) {
            const int saved = errno;
            ::close(dirFd);
            // close() may overwrite errno, which must still describe the failed openat().
            errno = saved;
        }
    };
    qsizetype start = 0;
    while (path.size() - start >= PATH_MAX) {
        // PATH_MAX counts the terminating null, so a piece cut here has at most PATH_MAX - 2 bytes
        // and fits.
        const qsizetype cut = path.lastIndexOf('/', start + PATH_MAX - 2);
        if (cut < start) { // one name longer than any folder can hold
            closeDir();
            errno = ENAMETOOLONG;
            return -1;
        }
        if (cut == start && start > 0) { // an empty component ("//")
            start = cut + 1;
            continue;
        }
        const QByteArray piece = cut == 0 ? QByteArray("/") : path.mid(start, cut - start);
        const int next = ::openat(dirFd, piece.constData(), kSearch);
        closeDir();
        if (next < 0)
            return -1;
        dirFd = next;
        start = cut + 1;
    }
    const int fd = ::openat(dirFd, path.constData() + start, flags);
    closeDir();
    return fd;
}

} // namespace DupPath

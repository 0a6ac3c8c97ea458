/*
 * Reads a whole file into memory with plain POSIX calls and, through readLine() and readInteger(),
 * reduces it to one trimmed line or one number.
 */
#include "platform/linux/SysFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace SysFile {

std::optional<QByteArray> read(const QByteArray& path, End end)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QByteArray out;
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            out.append(buf, n);
            // Exactly 8192 bytes fill the buffer, so more may follow and reading goes on even for
            // ShortRead.
            if (end == End::ShortRead && size_t(n) < sizeof buf)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // What was gathered before the error is dropped, so a caller does not get a truncated file
        // as if it were whole.
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        break;
    }
    ::close(fd);
    return out;
}

QByteArray readLine(const QString& path)
{
    const auto data = read(path);
    if (!data)
        return {};
    const qsizetype end = data->indexOf('\n');
    return (end < 0 ? *data : data->left(end)).trimmed();
}

std::optional<qint64> readInteger(const QString& path)
{
    bool ok = false;
    const qint64 v = readLine(path).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace SysFile

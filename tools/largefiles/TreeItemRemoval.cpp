#include "tools/largefiles/TreeItemRemoval.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeItemRemoval {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

QString describe(const QByteArray& path, int err)
{
    return QFile::decodeName(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

// Empties the folder open at fd (taken over); returns the first errno, 0 when all went.
int removeContents(int fd)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    int firstError = 0;
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        int err = 0;
        if (isFolder) {
            const int sub = openat(dirfd(dir), name, kDirFlags);
            err = sub < 0 ? errno : removeContents(sub);
            if (unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0 && !err)
                err = errno;
        } else if (unlinkat(dirfd(dir), name, 0) != 0) {
            err = errno;
        }
        if (err && !firstError)
            firstError = err;
    }
    closedir(dir);
    return firstError;
}

bool isPlainComponent(const QByteArray& c)
{
    return !c.isEmpty() && c != "." && c != ".." && !c.contains('/') && !c.contains('\0');
}

} // namespace

bool removeItem(const QByteArray& rootPath, const QList<QByteArray>& components, QString* error)
{
    QByteArray target = rootPath;
    for (const QByteArray& c : components)
        target += (target.endsWith('/') ? "" : "/") + c;
    if (rootPath.isEmpty() || components.isEmpty() || target == "/" || !rootPath.startsWith('/')) {
        *error = QStringLiteral("refused to remove \"%1\"").arg(QFile::decodeName(target));
        return false;
    }
    for (const QByteArray& c : components) {
        if (!isPlainComponent(c)) {
            *error = QStringLiteral("refused to remove \"%1\"").arg(QFile::decodeName(target));
            return false;
        }
    }
    int fd = ::open(rootPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = describe(rootPath, errno);
        return false;
    }
    for (qsizetype i = 0; i + 1 < components.size(); ++i) {
        const int next = openat(fd, components[i].constData(), kDirFlags);
        const int err = errno;
        ::close(fd);
        if (next < 0) {
            *error = describe(target, err);
            return false;
        }
        fd = next;
    }
    const QByteArray& last = components.last();
    struct stat st;
    int err = 0;
    if (fstatat(fd, last.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        const int sub = openat(fd, last.constData(), kDirFlags);
        err = sub < 0 ? errno : removeContents(sub);
        if (unlinkat(fd, last.constData(), AT_REMOVEDIR) != 0 && !err)
            err = errno;
    } else if (unlinkat(fd, last.constData(), 0) != 0) {
        err = errno;
    }
    ::close(fd);
    if (err) {
        *error = describe(target, err);
        return false;
    }
    return true;
}

} // namespace TreeItemRemoval

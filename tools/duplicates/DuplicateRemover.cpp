#include "tools/duplicates/DuplicateRemover.h"

#include "tools/duplicates/fileAttrbItem.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Empties the folder open as fd (entries are looked at, never followed).
bool emptyFolder(int fd)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    bool ok = true;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (DupPath::isDotEntry(name))
            continue;
        struct stat st;
        if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            const int child = openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0 || !emptyFolder(child) || unlinkat(dirfd(dir), name, AT_REMOVEDIR) != 0)
                ok = false;
        } else if (unlinkat(dirfd(dir), name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

} // namespace

namespace DuplicateRemover {

bool removePath(const QByteArray& path)
{
    if (path.isEmpty() || !path.startsWith('/'))
        return false;
    QByteArray clean = path;
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    if (clean == "/")
        return false;
    struct stat st;
    if (lstat(clean.constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode))
        return unlink(clean.constData()) == 0;
    const int fd = open(clean.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool emptied = emptyFolder(fd);
    return rmdir(clean.constData()) == 0 && emptied;
}

} // namespace DuplicateRemover

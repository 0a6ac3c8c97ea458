#include "base/TreeSize.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TreeSize {
namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

std::function<void(int, const char*)>& testHook()
{
    static std::function<void(int, const char*)> hook;
    return hook;
}

} // namespace

quint64 folderSize(int dirFd, const std::atomic<bool>* stop)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    const int fd = dirfd(dir);
    quint64 total = 0;
    while (const dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        if (stopped(stop))
            break;
        if (testHook())
            testHook()(fd, name);
        if (e->d_type == DT_DIR) {
            const int sub = openat(fd, name, kDirFlags);
            if (sub >= 0)
                total += folderSize(sub, stop);
            continue;
        }
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // vanished meanwhile
        if (S_ISDIR(st.st_mode)) { // file systems that do not report the type in the listing
            const int sub = openat(fd, name, kDirFlags);
            if (sub >= 0)
                total += folderSize(sub, stop);
        } else {
            total += quint64(st.st_size);
        }
    }
    closedir(dir);
    return total;
}

void setTestHook(std::function<void(int dirFd, const char* name)> hook)
{
    testHook() = std::move(hook);
}

Result measure(const QByteArray& path, const std::atomic<bool>* stop)
{
    Result r;
    struct stat st;
    if (path.isEmpty() || lstat(path.constData(), &st) != 0)
        return r;
    if (S_ISLNK(st.st_mode)) {
        r.kind = Kind::Link;
        r.bytes = quint64(st.st_size);
        return r;
    }
    if (!S_ISDIR(st.st_mode)) {
        r.kind = Kind::File;
        r.bytes = quint64(st.st_size);
        return r;
    }
    const int fd = ::open(path.constData(), kDirFlags);
    if (fd < 0) {
        r.kind = Kind::UnreadableFolder;
        return r;
    }
    r.kind = Kind::Folder;
    r.bytes = folderSize(fd, stop);
    return r;
}

} // namespace TreeSize

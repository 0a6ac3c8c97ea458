#include "platform/RemoveTree.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

struct Remover {
    bool makeWritable;
    std::string* error;
    bool ok = true;

    void fail(const std::string& shown, int err)
    {
        if (ok && error)
            *error = shown + ": " + std::strerror(err);
        ok = false;
    }

    bool ownsAndLacks(const struct stat& st) const
    {
        return makeWritable && st.st_uid == geteuid() && (st.st_mode & S_IRWXU) != S_IRWXU;
    }

    // Removes name inside the folder dirfd; shown is its path for messages.
    void removeAt(int dirfd, const char* name, const std::string& shown)
    {
        struct stat st;
        if (fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                fail(shown, errno);
            return;
        }
        if (!S_ISDIR(st.st_mode)) {
            if (unlinkat(dirfd, name, 0) != 0 && errno != ENOENT)
                fail(shown, errno);
            return;
        }
        int fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == EACCES && ownsAndLacks(st)) {
            fchmodat(dirfd, name, (st.st_mode | S_IRWXU) & 07777, 0);
            fd = openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            fail(shown, errno);
            return;
        }
        if (ownsAndLacks(st))
            fchmod(fd, (st.st_mode | S_IRWXU) & 07777);
        removeChildren(fd, shown); // takes fd
        if (unlinkat(dirfd, name, AT_REMOVEDIR) != 0 && errno != ENOENT)
            fail(shown, errno);
    }

    void removeChildren(int fd, const std::string& shown)
    {
        DIR* dir = fdopendir(fd);
        if (!dir) {
            fail(shown, errno);
            close(fd);
            return;
        }
        // Names first: removing while reading a folder may skip entries.
        std::vector<std::string> names;
        errno = 0;
        while (const dirent* entry = readdir(dir)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        }
        if (errno != 0)
            fail(shown, errno);
        for (const std::string& child : names)
            removeAt(dirfd(dir), child.c_str(), shown + '/' + child);
        closedir(dir);
    }
};

} // namespace

const char* removalRefusal(const std::string& path)
{
    if (path.empty())
        return "empty path";
    if (path.find('\0') != std::string::npos)
        return "path contains a NUL byte";
    if (path.front() != '/')
        return "relative path";
    bool onlySlashes = true;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string component = path.substr(start, end - start);
        if (component == "." || component == "..")
            return "path with . or .. components";
        if (!component.empty())
            onlySlashes = false;
        start = end + 1;
    }
    return onlySlashes ? "the root folder" : nullptr;
}

bool removeTree(const std::string& path, bool makeOwnFoldersWritable, std::string* error)
{
    if (const char* refusal = removalRefusal(path)) {
        if (error)
            *error = path + ": " + refusal;
        return false;
    }
    std::string clean = path;
    while (clean.size() > 1 && clean.back() == '/')
        clean.pop_back();
    const size_t slash = clean.rfind('/');
    const std::string parent = slash == 0 ? std::string("/") : clean.substr(0, slash);
    const std::string name = clean.substr(slash + 1);

    Remover remover{makeOwnFoldersWritable, error};
    const int parentFd = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0) {
        if (errno == ENOENT)
            return true;
        remover.fail(parent, errno);
        return false;
    }
    remover.removeAt(parentFd, name.c_str(), clean);
    close(parentFd);
    return remover.ok;
}

} // namespace platform

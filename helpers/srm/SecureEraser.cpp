#include "SecureEraser.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm {
namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes it here, so its error can be seen.
    int close()
    {
        const int rc = ::close(m_fd);
        m_fd = -1;
        return rc;
    }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool writeAll(int fd, const unsigned char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// The path with its trailing slashes dropped ("/" stays "/").
std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

SecureEraser::SecureEraser(EraseOptions options, std::ostream& out, std::ostream& err)
    : m_options(options), m_out(out), m_err(err)
{
}

SecureEraser::~SecureEraser()
{
    std::free(m_buffer);
}

bool SecureEraser::fail(const std::string& path, int error)
{
    return fail(path, std::strerror(error));
}

bool SecureEraser::fail(const std::string& path, const char* message)
{
    m_err << "srm: " << path << ": " << message << std::endl;
    return false;
}

bool SecureEraser::erase(const std::string& given)
{
    if (given.empty())
        return fail("''", "empty path");
    const std::string path = withoutTrailingSlashes(given);
    if (path == "/")
        return fail(given, "refusing to erase the root folder");
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name == "." || name == "..")
        return fail(given, "refusing to erase '.' or '..'");
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        const bool isRoot = std::strcmp(real, "/") == 0;
        std::free(real);
        if (isRoot)
            return fail(given, "refusing to erase the root folder");
    }
    const std::string parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);

    Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid())
        return fail(given, errno);
    struct stat st;
    if (::fstatat(dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(given, errno);
    const bool ok = eraseEntry(dir.get(), name, path, true, st.st_dev);
    ::fsync(dir.get());
    return ok;
}

bool SecureEraser::eraseEntry(int dirFd, const std::string& name, const std::string& path, bool topLevel,
                              dev_t device)
{
    if (stopped())
        return false;
    struct stat st;
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return fail(path, errno);
    if (S_ISREG(st.st_mode))
        return eraseFile(dirFd, name, path);
    if (S_ISDIR(st.st_mode)) {
        if (!m_options.recursive)
            return fail(path, "is a folder (-r erases folders)");
        if (!topLevel && st.st_dev != device)
            return fail(path, "is on another file system; left alone");
        return eraseFolder(dirFd, name, path, device);
    }
    // Links, sockets, pipes and device nodes carry no data of their own: opening them would
    // reach something else. Only the name goes.
    return removeName(dirFd, name, path, false);
}

bool SecureEraser::eraseFile(int dirFd, const std::string& name, const std::string& path)
{
    constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    Fd fd(::openat(dirFd, name.c_str(), kFlags));
    if (!fd.valid() && errno == EACCES && m_options.force &&
        ::fchmodat(dirFd, name.c_str(), S_IRUSR | S_IWUSR, AT_SYMLINK_NOFOLLOW) == 0)
        fd.reset(::openat(dirFd, name.c_str(), kFlags));
    if (!fd.valid())
        return fail(path, errno == EPERM ? "operation not permitted (immutable or append-only?)"
                                         : std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return fail(path, errno);
    if (!S_ISREG(st.st_mode))
        return fail(path, "changed while being erased; left alone");
    if (!overwrite(fd.get(), path, st.st_size))
        return false;
    // Other hard links keep the (overwritten) data at its length; truncating would only hide
    // from them what was written. The folder's sync after the removal makes the truncation
    // durable too (one journal commit instead of two).
    if (st.st_nlink <= 1 && ::ftruncate(fd.get(), 0) != 0)
        return fail(path, errno);
    if (fd.close() != 0)
        return fail(path, errno);
    return removeName(dirFd, name, path, false);
}

bool SecureEraser::overwrite(int fd, const std::string& path, off_t size)
{
    const std::vector<ErasePattern> passes = erasePasses(m_options.level, m_options.zeroLast, m_random);
    const int total = static_cast<int>(passes.size());
    for (int i = 0; i < total; ++i) {
        if (!writePass(fd, size, passes[i])) {
            if (stopped())
                return fail(path, "stopped; left partly overwritten");
            return fail(path, errno);
        }
        if (::fdatasync(fd) != 0)
            return fail(path, errno);
        // What was written is on the device; keep it from crowding the page cache.
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        if (m_options.verbose)
            m_out << path << ": pass " << (i + 1) << "/" << total << " (" << passes[i].describe() << ")"
                  << std::endl;
        if (m_passHook)
            m_passHook(PassReport{path, i + 1, total, passes[i], fd});
    }
    return true;
}

bool SecureEraser::writePass(int fd, off_t size, const ErasePattern& pattern)
{
    const std::size_t block = m_options.blockSize;
    // A fixed pattern is laid out once with room to start at any phase of its bytes; random data
    // needs two buffers, one being written while the next is generated.
    const std::size_t needed = block + 8;
    if (m_bufferSize < needed) {
        std::free(m_buffer);
        const std::size_t rounded = (needed + 4095) / 4096 * 4096;
        m_buffer = static_cast<unsigned char*>(std::aligned_alloc(4096, 2 * rounded));
        if (!m_buffer) {
            m_bufferSize = 0;
            errno = ENOMEM;
            return false;
        }
        m_bufferSize = rounded;
    }
    auto blockAt = [&](off_t offset) {
        return static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(block), size - offset));
    };

    if (!pattern.random) {
        const std::size_t period = pattern.bytes.size();
        for (std::size_t i = 0; i < needed; ++i)
            m_buffer[i] = pattern.bytes[i % period];
        for (off_t offset = 0; offset < size;) {
            if (stopped()) {
                errno = EINTR;
                return false;
            }
            const std::size_t n = blockAt(offset);
            if (!writeAll(fd, m_buffer + static_cast<std::size_t>(offset) % period, n, offset))
                return false;
            offset += static_cast<off_t>(n);
        }
        return true;
    }

    // Generating random data costs about a third of writing it: overlap the two.
    unsigned char* buffers[2] = {m_buffer, m_buffer + m_bufferSize};
    int current = 0;
    if (size > 0)
        m_random.fill(buffers[current], blockAt(0));
    for (off_t offset = 0; offset < size;) {
        if (stopped()) {
            errno = EINTR;
            return false;
        }
        const std::size_t n = blockAt(offset);
        const off_t nextOffset = offset + static_cast<off_t>(n);
        std::future<void> next;
        if (nextOffset < size)
            next = std::async(std::launch::async, [this, target = buffers[1 - current],
                                                   m = blockAt(nextOffset)] { m_random.fill(target, m); });
        const bool written = writeAll(fd, buffers[current], n, offset);
        const int error = errno;
        if (next.valid())
            next.wait();
        if (!written) {
            errno = error;
            return false;
        }
        current = 1 - current;
        offset = nextOffset;
    }
    return true;
}

std::string SecureEraser::randomName(std::size_t length)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name(length, 'x');
    for (char& c : name)
        c = kChars[m_random.below(sizeof kChars - 1)];
    return name;
}

bool SecureEraser::removeName(int dirFd, const std::string& name, const std::string& path, bool folder)
{
    // The old name goes first, so the folder's entry no longer tells what was here.
    std::string current = name;
    const std::size_t length = std::max<std::size_t>(name.size(), 12);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = randomName(length);
        if (::renameat2(dirFd, name.c_str(), dirFd, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            current = candidate;
            break;
        }
        if (errno != EEXIST)
            break; // a file system without no-replace renames: remove under the old name
    }
    if (::unlinkat(dirFd, current.c_str(), folder ? AT_REMOVEDIR : 0) != 0)
        return fail(path, errno);
    if (m_options.verbose)
        m_out << path << ": removed" << std::endl;
    return true;
}

bool SecureEraser::eraseFolder(int dirFd, const std::string& name, const std::string& path, dev_t device)
{
    Fd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid() && errno == EACCES && m_options.force &&
        ::fchmodat(dirFd, name.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0)
        fd.reset(::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return fail(path, errno);
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return fail(path, errno);
    if (m_options.force && (st.st_mode & S_IRWXU) != S_IRWXU && st.st_uid == ::geteuid())
        ::fchmod(fd.get(), st.st_mode | S_IRWXU);

    // Names are read before anything changes: renamed entries must not show up again.
    std::vector<std::string> names;
    {
        DIR* d = ::fdopendir(::dup(fd.get()));
        if (!d)
            return fail(path, errno);
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.emplace_back(e->d_name);
        }
        ::closedir(d);
    }
    bool ok = true;
    for (const std::string& child : names) {
        if (!eraseEntry(fd.get(), child, path + "/" + child, false, device))
            ok = false;
        if (stopped())
            return false;
    }
    ::fsync(fd.get());
    fd.close();
    // A folder with something left in it stays, and the failure inside has been reported.
    return ok && removeName(dirFd, name, path, true);
}

} // namespace srm

#include "SecureEraser.h"

#include "platform/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace srm {

using platform::SafeTree;

namespace {

using Fd = platform::UniqueFd;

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

// The components of a relative path; empty ones (from doubled or trailing slashes) dropped.
std::vector<std::string> componentsOf(const std::string& path)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            out.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace

// Erases what the walk hands out, bottom up: a folder goes only when everything in it went.
class SecureEraser::Visitor : public SafeTree::Visitor {
public:
    explicit Visitor(SecureEraser& eraser) : m_eraser(eraser) {}

    bool enter(const SafeTree::Entry& e) override
    {
        if (!m_eraser.m_options.recursive) {
            m_eraser.fail(e.path(), "is a folder (-r erases folders)");
            markFailed(e.depth);
            return false;
        }
        m_failed.resize(e.depth + 1);
        m_failed[e.depth] = false;
        return true;
    }
    void entry(const SafeTree::Entry& e) override
    {
        if (!m_eraser.eraseEntry(e))
            markFailed(e.depth);
    }
    void leave(const SafeTree::Entry& e) override
    {
        if (m_failed[e.depth] || m_eraser.stopped()) {
            // What is left inside has been reported; the folder stays with it.
            markFailed(e.depth);
            return;
        }
        if (!m_eraser.removeName(e.parentFd, *e.name, e.path(), true))
            markFailed(e.depth);
        else if (e.depth == 0)
            ::fsync(e.parentFd); // once for the whole tree: a sync per folder makes deep trees crawl
    }
    void skipped(const SafeTree::Entry& e, SafeTree::Problem, int) override { markFailed(e.depth); }
    bool stopRequested() override { return m_eraser.stopped(); }

    bool failed = false;

private:
    // The item at depth failed or is left: its folder cannot go either.
    void markFailed(std::size_t depth)
    {
        if (depth == 0)
            failed = true;
        else if (depth - 1 < m_failed.size())
            m_failed[depth - 1] = true;
    }

    SecureEraser& m_eraser;
    std::vector<bool> m_failed; // per depth: something inside that folder was left
};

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
    SafeTree::Options options;
    options.makeOwnFoldersWritable = m_options.force;
    options.hook = m_walkHook;
    Visitor visitor(*this);
    SafeTree::Outcome outcome;
    if (given.front() == '/') {
        outcome = SafeTree::walk(given, visitor, options);
    } else {
        // Relative to the working folder, which the caller holds open: nothing above it is
        // resolved again, and no component below it is followed if it is a link.
        const std::vector<std::string> components = componentsOf(given);
        if (components.empty())
            return fail(given, "refusing to erase the working folder");
        outcome = SafeTree::walk(AT_FDCWD, ".", components, visitor, options);
    }
    for (const SafeTree::Issue& issue : outcome.issues)
        m_err << "srm: " << issue.text() << std::endl;
    if (outcome.issueCount > outcome.issues.size())
        m_err << "srm: ... and " << (outcome.issueCount - outcome.issues.size()) << " more" << std::endl;
    if (outcome.chosenMissing && !visitor.failed && outcome.issueCount == 0)
        return fail(given, ENOENT);
    return !visitor.failed && outcome.ok();
}

bool SecureEraser::finish()
{
    for (const auto& [key, path] : m_dataKept)
        m_err << "srm: " << path
              << ": other names use its data: only this name was removed, its data was not erased"
              << std::endl;
    return m_dataKept.empty();
}

bool SecureEraser::eraseEntry(const SafeTree::Entry& e)
{
    if (stopped())
        return false;
    const std::string path = e.path();
    if (S_ISREG(e.st.st_mode))
        return eraseFile(e, path);
    // Links, sockets, pipes and device nodes carry no data of their own: opening them would
    // reach something else. Only the name goes.
    return removeName(e.parentFd, *e.name, path, false);
}

int SecureEraser::openForWriting(const SafeTree::Entry& e)
{
    constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY;
    int fd = SafeTree::openEntry(e, kFlags);
    if (fd >= 0 || !m_options.force)
        return fd;
    if (errno == EACCES) {
        // An owner-read-only file: writable through its own descriptor, never by path.
        Fd item(SafeTree::openEntry(e, O_PATH));
        if (!item.valid() || !SafeTree::setMode(item.get(), S_IRUSR | S_IWUSR))
            return errno = EACCES, -1;
        return SafeTree::openEntry(e, kFlags);
    }
    if (errno == EPERM) {
        // Immutable or append-only: the flags are cleared through a descriptor of the item.
        Fd item(SafeTree::openEntry(e, O_RDONLY | O_NONBLOCK | O_NOCTTY));
        if (!item.valid() || !SafeTree::clearProtectiveFlags(item.get()))
            return errno = EPERM, -1;
        return SafeTree::openEntry(e, kFlags);
    }
    return -1;
}

bool SecureEraser::eraseFile(const SafeTree::Entry& e, const std::string& path)
{
    const auto key = std::make_pair(e.st.st_dev, e.st.st_ino);
    if (e.st.st_nlink > 1) {
        // Other names use this data: only this name goes. Should the last of them be reached in
        // this run, the data is erased through it.
        if (!removeName(e.parentFd, *e.name, path, false))
            return false;
        m_dataKept.emplace(key, path);
        return true;
    }
    Fd fd(openForWriting(e));
    if (!fd.valid())
        return fail(path, errno == EPERM    ? "operation not permitted (immutable or append-only?)"
                          : errno == ESTALE ? "changed while being erased; left alone"
                                            : std::strerror(errno));
    struct stat st;
    if (::fstat(fd.get(), &st) != 0)
        return fail(path, errno);
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1)
        return fail(path, "changed while being erased; left alone");
    if (!overwrite(fd.get(), path, dataExtents(fd.get(), st.st_size)))
        return false;
    m_dataKept.erase(key);
    // The folder's sync after the removal makes the truncation durable too (one journal commit
    // instead of two).
    if (::ftruncate(fd.get(), 0) != 0)
        return fail(path, errno);
    if (fd.close() != 0)
        return fail(path, errno);
    const bool removed = removeName(e.parentFd, *e.name, path, false);
    if (removed && e.depth == 0)
        ::fsync(e.parentFd);
    return removed;
}

std::vector<Extent> SecureEraser::dataExtents(int fd, off_t size)
{
    std::vector<Extent> extents;
    off_t position = 0;
    while (position < size) {
        const off_t data = ::lseek(fd, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;          // only a hole is left
            return {{0, size}}; // the file system cannot tell: all of it
        }
        if (data >= size)
            break;
        off_t hole = ::lseek(fd, data, SEEK_HOLE);
        if (hole < 0 || hole > size)
            hole = size;
        extents.push_back({data, hole - data});
        position = hole;
    }
    return extents;
}

bool SecureEraser::overwrite(int fd, const std::string& path, const std::vector<Extent>& extents)
{
    const std::vector<ErasePattern> passes = erasePasses(m_options.level, m_options.zeroLast, m_random);
    const int total = static_cast<int>(passes.size());
    for (int i = 0; i < total; ++i) {
        if (!writePass(fd, extents, passes[i], i + 1, total)) {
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

void SecureEraser::reportProgress(int pass, int passes, off_t done, off_t total)
{
    if (m_options.progressFd < 0)
        return;
    char line[96];
    const int length = std::snprintf(line, sizeof line, "pass %d/%d bytes %lld/%lld\n", pass, passes,
                                     static_cast<long long>(done), static_cast<long long>(total));
    for (int written = 0; written < length;) {
        const ssize_t n =
            ::write(m_options.progressFd, line + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            m_options.progressFd = -1; // the reader is gone: stop telling, keep erasing
            return;
        }
        written += static_cast<int>(n);
    }
}

bool SecureEraser::writePass(int fd, const std::vector<Extent>& extents, const ErasePattern& pattern,
                             int pass, int passes)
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
    // The blocks of the pass, extent by extent.
    std::vector<Extent> blocks;
    for (const Extent& extent : extents)
        for (off_t offset = extent.offset; offset < extent.offset + extent.length;
             offset += static_cast<off_t>(block))
            blocks.push_back(
                {offset, std::min<off_t>(static_cast<off_t>(block), extent.offset + extent.length - offset)});
    off_t total = 0;
    for (const Extent& extent : extents)
        total += extent.length;
    off_t done = 0;
    reportProgress(pass, passes, 0, total);

    if (!pattern.random) {
        const std::size_t period = pattern.bytes.size();
        for (std::size_t i = 0; i < needed; ++i)
            m_buffer[i] = pattern.bytes[i % period];
        for (const Extent& b : blocks) {
            if (stopped()) {
                errno = EINTR;
                return false;
            }
            if (!writeAll(fd, m_buffer + static_cast<std::size_t>(b.offset) % period,
                          static_cast<std::size_t>(b.length), b.offset))
                return false;
            done += b.length;
            reportProgress(pass, passes, done, total);
        }
        return true;
    }

    // Generating random data costs about a third of writing it: overlap the two.
    unsigned char* buffers[2] = {m_buffer, m_buffer + m_bufferSize};
    int current = 0;
    if (!blocks.empty())
        m_random.fill(buffers[current], static_cast<std::size_t>(blocks.front().length));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (stopped()) {
            errno = EINTR;
            return false;
        }
        std::future<void> next;
        if (i + 1 < blocks.size())
            next = std::async(std::launch::async, [this, target = buffers[1 - current],
                                                   m = static_cast<std::size_t>(blocks[i + 1].length)] {
                m_random.fill(target, m);
            });
        const bool written =
            writeAll(fd, buffers[current], static_cast<std::size_t>(blocks[i].length), blocks[i].offset);
        const int error = errno;
        if (next.valid())
            next.wait();
        if (!written) {
            errno = error;
            return false;
        }
        done += blocks[i].length;
        reportProgress(pass, passes, done, total);
        current = 1 - current;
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
    const std::size_t length = std::min<std::size_t>(std::max<std::size_t>(name.size(), 12), 255);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string candidate = randomName(length);
        if (::renameat2(dirFd, name.c_str(), dirFd, candidate.c_str(), RENAME_NOREPLACE) == 0) {
            current = candidate;
            break;
        }
        if (errno != EEXIST)
            break; // a file system without no-replace renames: remove under the old name
    }
    if (::unlinkat(dirFd, current.c_str(), folder ? AT_REMOVEDIR : 0) != 0) {
        const int error = errno;
        // Left in place under the name it had, not under a random one.
        if (current != name)
            ::renameat2(dirFd, current.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE);
        return fail(path, error);
    }
    if (m_options.verbose)
        m_out << path << ": removed" << std::endl;
    return true;
}

} // namespace srm

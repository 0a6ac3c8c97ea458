/*
 * Does the file work of the stress tests with plain system calls on byte paths, so a name need not
 * be valid text. The writing helpers report through gtest's fatal assertions, which end the helper
 * but not the test that called it. The counts come from listing /proc/self, so they need Linux and
 * cover the calling process.
 */
#include "tests/stress/StressFixture.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace stress {

void writeFile(const QByteArray& path, const QByteArray& content)
{
    const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

QByteArray readFile(const QByteArray& path)
{
    QByteArray out;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return out;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

void makeFolder(const QByteArray& path)
{
    ASSERT_EQ(::mkdir(path.constData(), 0755), 0) << path.constData();
}

qint64 sizeOf(const QByteArray& path)
{
    struct stat st;
    // lstat, so a link gives its own size; any failure, not just a missing item, gives -1.
    return lstat(path.constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

namespace {

int entriesOf(const char* folder)
{
    int count = 0;
    if (DIR* dir = opendir(folder)) {
        while (const dirent* e = readdir(dir))
            count += e->d_name[0] != '.';
        closedir(dir);
    }
    return count - 1; // the listing's own descriptor
}

} // namespace

int openDescriptors()
{
    return entriesOf("/proc/self/fd");
}

QByteArray descriptorTargets()
{
    QByteArray out;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.')
                continue;
            char target[4096] = {};
            const QByteArray link = QByteArray("/proc/self/fd/") + e->d_name;
            // readlink adds no ending zero; the zeroed buffer and the one byte held back supply
            // it.
            readlink(link.constData(), target, sizeof target - 1);
            out += QByteArray(e->d_name) + " -> " + target + '\n';
        }
        closedir(dir);
    }
    return out;
}

int threads()
{
    // Adds back the one entriesOf takes off, as the listing's descriptor does not show among the
    // tasks.
    return entriesOf("/proc/self/task") + 1;
}

CliRun brindle(const QList<QByteArray>& args, const QByteArray& cwd)
{
    return runProgram(BRINDLE_CLI, args, {}, cwd);
}

} // namespace stress

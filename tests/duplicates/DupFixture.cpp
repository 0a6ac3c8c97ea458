/*
 * Builds the trees that the duplicate finder tests search, and runs walks and searches over them
 * for comparison. walkOrder() uses the walker alone, so a test can relate the order of search()
 * results to the order of the walk. withCrc() solves a linear system to make content with a chosen
 * digest. putDeep() and removeDeep() go from one open folder to the next and share kDeepName, so
 * the second finds the chain the first made.
 */
#include "DupFixture.h"

#include "tests/support/TestEnv.h"
#include "tools/duplicates/DuplicateFilesOpt.h"
#include "tools/duplicates/crc.h"

#include <QFile>
#include <QRandomGenerator>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace DupFixture {

QString put(const QString& root, const QString& relative, const QByteArray& content)
{
    return TestEnv::writeFile(root + QLatin1Char('/') + relative, content);
}

QByteArray bytes(qint64 size, quint32 seed)
{
    // Seeded anew in each call and drawn once per byte, so a shorter result is a prefix of a
    // longer one with the same seed.
    QRandomGenerator rng(seed);
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(rng.bounded(256));
    return out;
}

void walk(const QString& root, getFileList::FileList& files, QList<QByteArray>& bundles)
{
    getFileList walker;
    walker.m_bSearchHiddenFile = true;
    walker.m_bSearchSystemDirectory = true;
    walker.getListAtPath(root, files, bundles, 0);
}

QList<QByteArray> walkOrder(const QString& root)
{
    getFileList::FileList files;
    QList<QByteArray> bundles;
    walk(root, files, bundles);
    QList<QByteArray> paths;
    for (const auto& f : files)
        paths << f->filePathName;
    return paths;
}

QByteArray enc(const QString& path)
{
    return QFile::encodeName(path);
}

Found search(const QString& root, int threads)
{
    DuplicateFilesOpt opt;
    opt.setThreadCount(threads);
    opt.beginSearchAtPath(root, 0);
    Found found;
    // A missing search object gives the same empty result as a search without groups.
    if (!opt.search())
        return found;
    duplicateFind::FileList files;
    QList<duplicateFind::AppGroup> apps;
    opt.search()->getAllDuplicateFile(files);
    opt.search()->getAllAppDuplicateDir(apps);
    for (const auto& f : files)
        found.files << f->filePathName;
    for (const auto& g : apps) {
        QList<QByteArray> paths;
        for (const auto& a : g)
            paths << a->DirectoryPathName;
        found.bundles << paths;
    }
    return found;
}

QByteArray withCrc(const QByteArray& prefix, uint64_t target)
{
    // Appends v lowest byte first. The solution needs only that each bit of v keeps its fixed
    // place.
    auto with = [&](uint64_t v) {
        QByteArray data = prefix;
        for (int b = 0; b < 8; ++b)
            data.append(char((v >> (8 * b)) & 0xFF));
        return data;
    };
    auto crcOf = [](const QByteArray& data) {
        return crc::updateBytewise(crc::kStart, reinterpret_cast<const unsigned char*>(data.constData()),
                                   size_t(data.size()));
    };
    // crc(with(v)) = base ^ L(v) with L linear: reduce the columns of L to a basis by highest bit.
    const uint64_t base = crcOf(with(0));
    // value[bit] is a basis vector whose highest set bit is that bit, or 0 while the slot is free.
    // combo[bit] is the input that gives it: L(combo[bit]) == value[bit].
    uint64_t value[64] = {}, combo[64] = {};
    for (int j = 0; j < 64; ++j) {
        // XOR with base removes the constant part and leaves column j of L.
        uint64_t vec = crcOf(with(uint64_t(1) << j)) ^ base, c = uint64_t(1) << j;
        for (int bit = 63; bit >= 0 && vec; --bit) {
            if (!((vec >> bit) & 1))
                continue;
            if (!value[bit]) {
                value[bit] = vec;
                combo[bit] = c;
                break;
            }
            // Clears this bit and goes on with the lower ones; c changes alike, so L(c) == vec
            // still holds. A vec that reaches 0 depends on earlier columns and adds nothing.
            vec ^= value[bit];
            c ^= combo[bit];
        }
    }
    // Looks for v with L(v) == target ^ base. Going down from bit 63, each XOR clears its bit and
    // can alter only lower ones.
    uint64_t rest = target ^ base, v = 0;
    for (int bit = 63; bit >= 0; --bit) {
        if (((rest >> bit) & 1) && value[bit]) {
            rest ^= value[bit];
            v ^= combo[bit];
        }
    }
    // A remainder means that no 8 bytes reach the target, which an empty array reports.
    return rest == 0 ? with(v) : QByteArray();
}

namespace {
const QByteArray kDeepName(200, 'd');
}

QByteArray putDeep(const QString& root, int levels, const char* name, const QByteArray& content)
{
    QByteArray path = enc(root);
    int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && fd >= 0; ++i) {
        // A folder that could not be made shows in the openat() below, whose -1 ends the loop.
        mkdirat(fd, kDeepName.constData(), 0755);
        const int next = openat(fd, kDeepName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
        path += '/' + kDeepName;
    }
    if (fd < 0)
        return {};
    const int out = openat(fd, name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::close(fd);
    if (out < 0)
        return {};
    const bool written = write(out, content.constData(), size_t(content.size())) == content.size();
    ::close(out);
    return written ? path + '/' + name : QByteArray();
}

namespace {

// Removes `name` inside the open folder `parentFd`, a folder's contents first, each step relative
// to its folder, so any depth is reached (whole paths stop at the system's path limit).
void removeAt(int parentFd, const char* name)
{
    // O_NOFOLLOW makes opening a symbolic link fail, so the link itself is unlinked and its target
    // stays untouched.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        unlinkat(parentFd, name, 0);
        return;
    }
    // On success the stream owns fd and closedir() closes it; only a failure leaves it to be
    // closed here.
    DIR* folder = fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return;
    }
    // The names are collected first, so that removals do not disturb the reading of the folder.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    }
    for (const std::string& child : names)
        removeAt(dirfd(folder), child.c_str());
    closedir(folder);
    unlinkat(parentFd, name, AT_REMOVEDIR);
}

} // namespace

void removeDeep(const QString& root)
{
    // In-process, no helper program: the temporary folder's own clean-up goes by whole paths.
    const int rootFd = ::open(enc(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0)
        return;
    // Takes away only the chain of putDeep(); other entries of root stay.
    removeAt(rootFd, kDeepName.constData());
    ::close(rootFd);
}

} // namespace DupFixture

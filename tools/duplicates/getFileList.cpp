#include "tools/duplicates/getFileList.h"

#include "base/Log.h"
#include "base/TreeSize.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

struct getFileList::Walk {
    QByteArray root;
    qsizetype rootLength = 0; // bytes of root + "/" that the hidden test ignores
    FileList* files = nullptr;
    QList<QByteArray>* bundles = nullptr;
    uint64_t limit = 0;
};

namespace {

// Allocated at its exact size: every candidate keeps its path for the whole search.
QByteArray join(const QByteArray& folder, const char* name)
{
    const bool slash = !folder.endsWith('/');
    const size_t nameLength = std::strlen(name);
    QByteArray path(folder.size() + (slash ? 1 : 0) + qsizetype(nameLength), Qt::Uninitialized);
    char* out = path.data();
    std::memcpy(out, folder.constData(), size_t(folder.size()));
    out += folder.size();
    if (slash)
        *out++ = '/';
    std::memcpy(out, name, nameLength);
    return path;
}

QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// In UTC by the time spec, not a time zone object: this way the date is held in place, while one
// with a zone takes a further allocation for each of the tens of thousands of candidates.
QDateTime modificationDate(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                          Qt::UTC);
}

} // namespace

QString getFileList::currentPath() const
{
    QMutexLocker lock(&m_pathMutex);
    return DupPath::decode(m_CurrentPath);
}

void getFileList::setCurrentPath(const QByteArray& path)
{
    QMutexLocker lock(&m_pathMutex);
    m_CurrentPath = path;
}

bool getFileList::IsHiddenFile(const QByteArray& path)
{
    if (path.startsWith('.'))
        return true;
    return path.contains("/.");
}

bool getFileList::IsSystemDirectory(const QByteArray& path)
{
    const QList<QByteArray> parts = path.split('/');
    QByteArray first;
    for (const QByteArray& p : parts) {
        if (!p.isEmpty()) {
            first = p.toUpper();
            break;
        }
    }
    static const QByteArray kSystem[] = {"LIBRARY", "DEVELOPER", "SYSTEM", "VOLUMES", "BIN", "SBIN"};
    for (const QByteArray& s : kSystem)
        if (first == s)
            return true;
    return false;
}

qsizetype getFileList::bundleLength(const QByteArray& path)
{
    // A component whose extension is "app" in any case is one that ends in ".app": the last dot
    // of such a name is the one before "app". Checked in place, since every entry of the walk
    // comes through here.
    const char* data = path.constData();
    const qsizetype size = path.size();
    for (qsizetype end = 0; end <= size; ++end) {
        if (end < size && data[end] != '/')
            continue;
        if (end >= 4 && data[end - 4] == '.' && (data[end - 3] | 0x20) == 'a' &&
            (data[end - 2] | 0x20) == 'p' && (data[end - 1] | 0x20) == 'p')
            return end;
    }
    return -1;
}

void getFileList::noteBundle(const QByteArray& path, qsizetype length, QList<QByteArray>& outArray,
                             uint64_t pathSize, uint64_t limitSize)
{
    if (pathSize <= limitSize)
        return;
    const QByteArray bundle = path.left(length);
    if (!m_bundlesSeen.contains(bundle)) {
        m_bundlesSeen.insert(bundle);
        outArray.append(bundle);
    }
}

bool getFileList::getAppDirectory(const QByteArray& path, QList<QByteArray>& outArray, uint64_t pathSize,
                                  uint64_t limitSize)
{
    const qsizetype length = path.isEmpty() ? -1 : bundleLength(path);
    if (length < 0)
        return false;
    noteBundle(path, length, outArray, pathSize, limitSize);
    return true;
}

void getFileList::examine(Walk& walk, int dirFd, const char* name, const QByteArray& path, bool isDirectory,
                          const struct stat* known)
{
    if (m_bStopSearch)
        return;
    if (!m_bSearchHiddenFile && IsHiddenFile(path.mid(walk.rootLength)))
        return;
    // The attributes are read only where they decide something: for every file, and inside a
    // bundle until the bundle is on the list. A folder outside bundles costs no status call.
    struct stat st;
    bool haveAttributes = false;
    auto readAttributes = [&] {
        haveAttributes = known ? (st = *known, true) : fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        return haveAttributes ? uint64_t(st.st_size) : 0;
    };
    const qsizetype bundle = bundleLength(path);
    if (bundle >= 0) {
        if (!m_bundlesSeen.contains(QByteArray::fromRawData(path.constData(), bundle)))
            noteBundle(path, bundle, *walk.bundles, readAttributes(), walk.limit);
        return;
    }
    if (isDirectory)
        return;
    const uint64_t size = readAttributes();
    if (!haveAttributes || size <= walk.limit)
        return;
    if (Log::enabled()) // the decoded path is costly, and a command-line run throws the line away
        blog("file:%@ filesize:%llu", DupPath::decode(path), size);
    auto item = std::make_shared<fileAttrbItem>();
    item->fileSize = size;
    item->diskSize = st.st_nlink > 1 ? 0 : TreeSize::diskBytes(st);
    item->filePathName = path;
    item->ModificationDate = modificationDate(st);
    item->device = uint64_t(st.st_dev);
    item->inode = uint64_t(st.st_ino);
    walk.files->append(std::move(item));
}

bool getFileList::getSubpathsOfDirectoryAtPath(Walk& walk, int parentFd, const char* name,
                                               const QByteArray& folder, bool followLink)
{
    if (m_bStopSearch)
        return false;
    setCurrentPath(folder);
    // Relative to the open parent: no path length limit, and a folder swapped for a link since it
    // was listed is not entered.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    DIR* dir = fd >= 0 ? fdopendir(fd) : nullptr;
    if (!dir) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        if (fd >= 0)
            close(fd);
        return false;
    }
    while (dirent* entry = readdir(dir)) {
        const char* child = entry->d_name;
        if (DupPath::isDotEntry(child))
            continue;
        unsigned char type = entry->d_type;
        struct stat st;
        const bool statted = type == DT_UNKNOWN;
        if (statted) {
            if (fstatat(fd, child, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_LNK)
            continue;
        const QByteArray path = join(folder, child);
        if (type == DT_DIR) {
            // A folder follows its contents, and only when it could be listed.
            if (getSubpathsOfDirectoryAtPath(walk, fd, child, path, false))
                examine(walk, fd, child, path, true);
        } else {
            examine(walk, fd, child, path, false, statted ? &st : nullptr);
        }
    }
    closedir(dir);
    return true;
}

bool getFileList::getListAtPath(const QByteArray& rootPath, FileList& fileArray,
                                QList<QByteArray>& directoryArray, uint64_t limittedSize)
{
    m_bStopSearch = false;
    if (rootPath.isEmpty())
        return false;
    QByteArray root = rootPath;
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);

    const int rootFd = DupPath::open(root, O_RDONLY | O_DIRECTORY);
    DIR* dir = rootFd >= 0 ? fdopendir(rootFd) : nullptr;
    if (!dir) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        if (rootFd >= 0)
            close(rootFd);
        return false;
    }
    Walk walk;
    walk.root = root;
    walk.rootLength = root == "/" ? 1 : root.size() + 1;
    walk.files = &fileArray;
    walk.bundles = &directoryArray;
    walk.limit = limittedSize;
    setCurrentPath(root);

    const bool isFilesystemRoot = root == "/";
    while (dirent* entry = readdir(dir)) {
        if (m_bStopSearch)
            break;
        const char* name = entry->d_name;
        if (DupPath::isDotEntry(name))
            continue;
        const QByteArray path = join(root, name);
        // The entry's own attributes; a link's target is asked only for a link.
        struct stat own;
        struct stat st;
        const bool haveOwn = fstatat(rootFd, name, &own, AT_SYMLINK_NOFOLLOW) == 0;
        const bool isLink = haveOwn && S_ISLNK(own.st_mode);
        const bool exists = haveOwn && (!isLink || fstatat(rootFd, name, &st, 0) == 0);
        if (!exists) { // a broken link does not exist
            blog("directory not exsts:%@", DupPath::decode(path));
            continue;
        }
        if (!isLink)
            st = own;
        if (S_ISDIR(st.st_mode)) {
            const bool hiddenOk = m_bSearchHiddenFile || name[0] != '.';
            const bool systemOk = m_bSearchSystemDirectory || !isFilesystemRoot || !IsSystemDirectory(path);
            if (hiddenOk && systemOk)
                getSubpathsOfDirectoryAtPath(walk, rootFd, name, path, true); // a link here is walked
        } else {
            examine(walk, rootFd, name, path, false, &own);
        }
    }
    closedir(dir);
    return true;
}

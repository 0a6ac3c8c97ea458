#include "tools/duplicates/getFileList.h"

#include "base/Log.h"

#include <QTimeZone>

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

QByteArray join(const QByteArray& folder, const char* name)
{
    QByteArray path = folder;
    if (!path.endsWith('/'))
        path += '/';
    path += name;
    return path;
}

QString errorText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QDateTime modificationDate(const struct stat& st)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000,
                                          QTimeZone::utc());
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

bool getFileList::getAppDirectory(const QByteArray& path, QList<QByteArray>& outArray, uint64_t pathSize,
                                  uint64_t limitSize)
{
    if (path.isEmpty())
        return false;
    qsizetype start = 0;
    while (start < path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        const QByteArray ext = DupPath::extension(path.mid(start, end - start));
        if (ext.size() == 3 && ext.toUpper() == "APP") {
            const QByteArray bundle = path.left(end);
            if (pathSize > limitSize && !m_bundlesSeen.contains(bundle)) {
                m_bundlesSeen.insert(bundle);
                outArray.append(bundle);
            }
            return true;
        }
        start = end + 1;
    }
    return false;
}

void getFileList::examine(Walk& walk, int dirFd, const char* name, const QByteArray& path, bool isDirectory)
{
    if (m_bStopSearch)
        return;
    if (!m_bSearchHiddenFile && IsHiddenFile(path.mid(walk.rootLength)))
        return;
    struct stat st;
    const bool haveAttributes = fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
    const uint64_t size = haveAttributes ? uint64_t(st.st_size) : 0;
    if (getAppDirectory(path, *walk.bundles, size, walk.limit))
        return;
    if (isDirectory || !haveAttributes || size <= walk.limit)
        return;
    blog("file:%@ filesize:%llu", DupPath::decode(path), size);
    auto item = std::make_shared<fileAttrbItem>();
    item->fileSize = size;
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
        if (type == DT_UNKNOWN) {
            struct stat st;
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
            examine(walk, fd, child, path, false);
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
        struct stat st;
        if (fstatat(rootFd, name, &st, 0) != 0) { // follows links: a broken one does not exist
            blog("directory not exsts:%@", DupPath::decode(path));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            const bool hiddenOk = m_bSearchHiddenFile || name[0] != '.';
            const bool systemOk = m_bSearchSystemDirectory || !isFilesystemRoot || !IsSystemDirectory(path);
            if (hiddenOk && systemOk)
                getSubpathsOfDirectoryAtPath(walk, rootFd, name, path, true); // a link here is walked
        } else {
            examine(walk, rootFd, name, path, false);
        }
    }
    closedir(dir);
    return true;
}

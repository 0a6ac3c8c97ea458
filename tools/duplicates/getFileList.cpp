#include "tools/duplicates/getFileList.h"

#include "base/Log.h"
#include "base/TreeSize.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <thread>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A listed folder, kept open while its subfolders are still to be opened relative to it.
struct OpenFolder {
    int descriptor = -1;
    ~OpenFolder() { close(descriptor); }
    int fd() const { return descriptor; }
};

// The entries of an open folder, in listing order. On Linux read in batches straight from the
// system: the C library's folder stream would first ask the folder's status and flags, two more
// calls for each of thousands of folders.
class EntryReader {
public:
#if defined(__linux__)
    explicit EntryReader(int fd) : m_fd(fd) {}
    bool ok() const { return true; }
    // The next entry's name (type in `type`), nullptr at the end or on an error.
    const char* next(unsigned char& type)
    {
        if (m_offset >= m_length) {
            m_length = getdents64(m_fd, m_buffer, sizeof m_buffer);
            m_offset = 0;
            if (m_length <= 0)
                return nullptr;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(m_buffer + m_offset);
        m_offset += entry->d_reclen;
        type = entry->d_type;
        return entry->d_name;
    }

private:
    int m_fd;
    long m_length = 0;
    long m_offset = 0;
    alignas(struct dirent64) char m_buffer[32768];
#else
    explicit EntryReader(int fd)
    {
        const int own = dup(fd);
        m_dir = own >= 0 ? fdopendir(own) : nullptr;
        if (!m_dir && own >= 0)
            close(own);
    }
    ~EntryReader()
    {
        if (m_dir)
            closedir(m_dir);
    }
    bool ok() const { return m_dir != nullptr; }
    const char* next(unsigned char& type)
    {
        const dirent* entry = readdir(m_dir);
        if (!entry)
            return nullptr;
        type = entry->d_type;
        return entry->d_name;
    }

private:
    DIR* m_dir = nullptr;
#endif
};

} // namespace

// What one listed folder gives, in listing order: candidates, subfolders (their contents, then
// their own entry) and bundles found to hold an item above the limit. Read once the walk is over,
// depth first, so the lists come out as one thread walking alone would make them.
struct getFileList::Folder {
    struct Entry {
        enum Kind : unsigned char { File, Subfolder, Bundle };
        Kind kind = File;
        std::shared_ptr<fileAttrbItem> file;
        std::unique_ptr<Folder> folder;
        QByteArray bundle;
    };
    std::vector<Entry> entries;

    // A subfolder's place here, and the listing (added to `listings`) that fills it. `path` ends
    // in the subfolder's name of `nameLength` bytes; `parent` is this folder, open.
    void addSubfolder(std::vector<Listing>& listings, const std::shared_ptr<OpenFolder>& parent,
                      QByteArray path, size_t nameLength, bool followLink);
};

// A folder to list: `name` (the end of `path`) inside the open folder `parent`.
struct getFileList::Listing {
    std::shared_ptr<OpenFolder> parent;
    QByteArray path;
    qsizetype nameOffset = 0;
    bool followLink = false;
    Folder* into = nullptr;
};

void getFileList::Folder::addSubfolder(std::vector<Listing>& listings, const std::shared_ptr<OpenFolder>& parent,
                                      QByteArray path, size_t nameLength, bool followLink)
{
    auto folder = std::make_unique<Folder>();
    const qsizetype nameOffset = path.size() - qsizetype(nameLength);
    listings.push_back({parent, std::move(path), nameOffset, followLink, folder.get()});
    Entry e;
    e.kind = Entry::Subfolder;
    e.folder = std::move(folder);
    entries.push_back(std::move(e));
}

struct getFileList::Walk {
    QByteArray root;
    qsizetype rootLength = 0; // bytes of root + "/" that the hidden test ignores
    FileList* files = nullptr;
    QList<QByteArray>* bundles = nullptr;
    uint64_t limit = 0;

    std::atomic<qsizetype> candidates{0}; // so the output list grows once

    std::mutex mutex;
    std::condition_variable wake;
    std::vector<Listing> pending; // last in, first out: a thread goes deep before it goes wide
    int unfinished = 0;           // listings pending or running

    // Lists folders until none is pending or running.
    void work(getFileList& walker)
    {
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !pending.empty() || unfinished == 0; });
            if (pending.empty())
                return;
            Listing task = std::move(pending.back());
            pending.pop_back();
            lock.unlock();
            walker.getSubpathsOfDirectoryAtPath(*this, task);
            task = Listing();
            lock.lock();
            if (--unfinished == 0)
                wake.notify_all();
        }
    }
    void add(std::vector<Listing>& more)
    {
        if (more.empty())
            return;
        {
            std::lock_guard lock(mutex);
            unfinished += int(more.size());
            for (auto it = more.rbegin(); it != more.rend(); ++it)
                pending.push_back(std::move(*it));
        }
        if (more.size() > 1)
            wake.notify_all();
        else
            wake.notify_one();
        more.clear();
    }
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

qint64 modificationMs(const struct stat& st)
{
    return qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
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

bool getFileList::bundleNoted(const QByteArray& path, qsizetype length)
{
    QMutexLocker lock(&m_notedMutex);
    return m_bundlesNoted.contains(QByteArray::fromRawData(path.constData(), length));
}

void getFileList::examine(Walk& walk, Folder& into, int dirFd, const char* name, const QByteArray& path,
                          bool isDirectory, const struct stat* known)
{
    if (m_bStopSearch)
        return;
    if (!m_bSearchHiddenFile &&
        IsHiddenFile(QByteArray::fromRawData(path.constData() + walk.rootLength, path.size() - walk.rootLength)))
        return;
    // The attributes are read only where they decide something: for every file, and inside a
    // bundle until the bundle is known to hold an item above the limit. A folder outside bundles
    // costs no status call.
    struct stat st;
    bool haveAttributes = false;
    auto readAttributes = [&] {
        haveAttributes = known ? (st = *known, true) : fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        return haveAttributes ? uint64_t(st.st_size) : 0;
    };
    const qsizetype bundle = bundleLength(path);
    if (bundle >= 0) {
        // Every item of a bundle lies in the bundle's own subtree, so wherever in it the bundle is
        // noted, its place among the other bundles is the same.
        if (!bundleNoted(path, bundle) && readAttributes() > walk.limit) {
            const QByteArray bundlePath = path.left(bundle);
            {
                QMutexLocker lock(&m_notedMutex);
                m_bundlesNoted.insert(bundlePath);
            }
            Folder::Entry e;
            e.kind = Folder::Entry::Bundle;
            e.bundle = bundlePath;
            into.entries.push_back(std::move(e));
        }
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
    // In UTC by the time spec, not a time zone object: this way the date is held in place, while
    // one with a zone takes a further allocation for each candidate.
    item->ModificationDate = QDateTime::fromMSecsSinceEpoch(modificationMs(st), Qt::UTC);
    item->device = uint64_t(st.st_dev);
    item->inode = uint64_t(st.st_ino);
    Folder::Entry e;
    e.file = std::move(item);
    into.entries.push_back(std::move(e));
    ++walk.candidates;
}

void getFileList::collect(Walk& walk, Folder& folder)
{
    for (Folder::Entry& e : folder.entries) {
        switch (e.kind) {
        case Folder::Entry::File:
            walk.files->append(std::move(e.file));
            break;
        case Folder::Entry::Subfolder:
            collect(walk, *e.folder);
            break;
        case Folder::Entry::Bundle:
            if (!m_bundlesSeen.contains(e.bundle)) {
                m_bundlesSeen.insert(e.bundle);
                walk.bundles->append(e.bundle);
            }
            break;
        }
    }
    std::vector<Folder::Entry>().swap(folder.entries);
}

void getFileList::getSubpathsOfDirectoryAtPath(Walk& walk, Listing& task)
{
    if (m_bStopSearch)
        return;
    setCurrentPath(task.path);
    const char* name = task.path.constData() + task.nameOffset;
    const int parentFd = task.parent->fd();
    // Relative to the open parent: no path length limit, and a folder swapped for a link since it
    // was listed is not entered.
    const int fd = openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (task.followLink ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        return; // contributes nothing, not even its own entry
    }
    auto self = std::make_shared<OpenFolder>();
    self->descriptor = fd;
    EntryReader entries(fd);
    if (!entries.ok()) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        return;
    }
    Folder& into = *task.into;
    std::vector<Listing> subfolders;
    unsigned char type;
    while (const char* child = entries.next(type)) {
        if (DupPath::isDotEntry(child))
            continue;
        struct stat st;
        const bool statted = type == DT_UNKNOWN;
        if (statted) {
            if (fstatat(fd, child, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue; // vanished
            type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
        }
        if (type == DT_LNK)
            continue;
        QByteArray path = join(task.path, child);
        if (type == DT_DIR) {
            // Its contents, then its own entry, take this place in the lists.
            into.addSubfolder(subfolders, self, std::move(path), std::strlen(child), false);
        } else {
            examine(walk, into, fd, child, path, false, statted ? &st : nullptr);
        }
    }
    walk.add(subfolders);
    // The folder's own entry follows its contents; the top level's folders have none.
    if (!task.followLink)
        examine(walk, into, parentFd, name, task.path, true);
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
    if (rootFd < 0) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        return false;
    }
    auto top = std::make_shared<OpenFolder>();
    top->descriptor = rootFd;
    auto entries = std::make_unique<EntryReader>(rootFd);
    if (!entries->ok()) {
        blog("get contents Of Directory At Path failed%@", errorText(errno));
        return false;
    }
    Walk walk;
    walk.root = root;
    walk.rootLength = root == "/" ? 1 : root.size() + 1;
    walk.files = &fileArray;
    walk.bundles = &directoryArray;
    walk.limit = limittedSize;
    setCurrentPath(root);

    Folder listed;
    std::vector<Listing> folders;
    const bool isFilesystemRoot = root == "/";
    unsigned char rootType;
    while (const char* name = entries->next(rootType)) {
        if (m_bStopSearch)
            break;
        if (DupPath::isDotEntry(name))
            continue;
        QByteArray path = join(root, name);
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
            if (hiddenOk && systemOk) { // a link here is walked
                listed.addSubfolder(folders, top, std::move(path), std::strlen(name), true);
            }
        } else {
            examine(walk, listed, rootFd, name, path, false, &own);
        }
    }
    entries.reset();
    const bool anyFolders = !folders.empty();
    walk.add(folders);
    top.reset();

    const int threads = m_threadCount > 0 ? m_threadCount : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads && anyFolders; ++t)
        helpers.emplace_back([&] { walk.work(*this); });
    walk.work(*this);
    for (std::thread& t : helpers)
        t.join();
    fileArray.reserve(fileArray.size() + walk.candidates);
    collect(walk, listed);
    {
        QMutexLocker lock(&m_notedMutex);
        m_bundlesNoted.clear();
    }
    return true;
}

/*
 * Groups application bundles whose files match in number, size and content. FindAppInArray() first
 * has InitInputAppDirectory() list the distinct bundles, then takes one at a time as reference and
 * pulls its equals out of the remaining list. CompareDir() computes full digests on demand, and
 * their state is stored in the items, so later comparisons reuse them. The path mutex guards the
 * current path, which currentSearchFile() may read from another thread.
 */
#include "tools/duplicates/FindDuplicateApp.h"

#include "base/TreeSize.h"

#include <QHash>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace {

// The files of a bundle that have other links: removing the bundle frees one only when every link
// of it lies inside.
struct LinkedFile {
    // links is the inode's own count, seen how many of them the walk has met; the bytes count once
    // seen reaches links.
    uint64_t links = 0;
    uint64_t seen = 0;
    uint64_t bytes = 0;
};
using LinkedFiles = std::unordered_map<std::pair<uint64_t, uint64_t>, LinkedFile, DupPath::PairHash>;

// Every non-folder entry below the open folder fd, whose path is folder (links to folders count as
// folders and are not entered). Takes fd over.
bool listFiles(int fd, const QByteArray& folder, AppAttrbItem& item, LinkedFiles& linked)
{
    // After success the stream owns fd and closedir() closes it; until then fstatat() and openat()
    // go on using it. Only the failure path closes fd directly.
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
        const QByteArray path = folder + '/' + name;
        struct stat own;
        // An entry that cannot be examined, say one deleted meanwhile, is skipped without failing
        // the bundle; a subfolder that cannot be opened does fail it.
        if (fstatat(fd, name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(own.st_mode)) {
            const int sub = openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            ok = (sub >= 0 && listFiles(sub, path, item, linked)) && ok;
            continue;
        }
        struct stat target;
        // A link whose target is missing passes this test and is listed as a file, with the link's
        // own size.
        if (S_ISLNK(own.st_mode) && fstatat(fd, name, &target, 0) == 0 && S_ISDIR(target.st_mode))
            continue;
        auto file = std::make_shared<fileAttrbItem>();
        file->filePathName = path;
        file->fileSize = uint64_t(own.st_size);
        item.DirectorySize += file->fileSize;
        if (own.st_nlink > 1) {
            LinkedFile& l = linked[{uint64_t(own.st_dev), uint64_t(own.st_ino)}];
            l.links = uint64_t(own.st_nlink);
            l.bytes = TreeSize::diskBytes(own);
            ++l.seen;
        } else {
            item.DirectoryDiskSize += TreeSize::diskBytes(own);
        }
        item.AllFileInDirectory.append(std::move(file));
    }
    closedir(dir);
    return ok;
}

} // namespace

QString FindDuplicateApp::currentSearchFile() const
{
    QMutexLocker lock(&m_pathMutex);
    return DupPath::decode(m_CurrentSearchFile);
}

bool FindDuplicateApp::getAllFilePathName(AppAttrbItem& item, int fd)
{
    LinkedFiles linked;
    if (!listFiles(fd, item.DirectoryPathName, item, linked))
        return false;
    // A file with three links adds its blocks once if all three were met in the bundle; with two
    // inside it adds nothing.
    for (const auto& [file, l] : linked)
        if (l.seen >= l.links)
            item.DirectoryDiskSize += l.bytes;
    item.m_state1k.assign(size_t(item.AllFileInDirectory.size()), 0);
    item.m_stateFull.assign(size_t(item.AllFileInDirectory.size()), 0);
    return true;
}

void FindDuplicateApp::InitInputAppDirectory(const QList<QByteArray>& bundlePaths)
{
    // Includes paths skipped below, which therefore count as done in the progress from the start.
    m_AppCount = int(bundlePaths.size());
    // One bundle reached by two paths (a link to it inside the searched folder, a bind mount) is
    // one bundle: the first path is kept.
    std::unordered_set<std::pair<uint64_t, uint64_t>, DupPath::PairHash> seen;
    for (const QByteArray& path : bundlePaths) {
        const int fd = DupPath::open(path, O_RDONLY | O_DIRECTORY);
        struct stat st;
        // The insert comes last, so just folders that opened and could be examined are remembered.
        // A skipped fd is closed here; otherwise getAllFilePathName() takes it over.
        if (fd < 0 || fstat(fd, &st) != 0 ||
            !seen.insert({uint64_t(st.st_dev), uint64_t(st.st_ino)}).second) {
            if (fd >= 0)
                close(fd);
            continue;
        }
        auto item = std::make_shared<AppAttrbItem>();
        item->DirectoryPathName = path;
        item->DirectoryName = DupPath::lastComponent(path);
        if (getAllFilePathName(*item, fd))
            m_AllAppItem.append(std::move(item));
    }
}

bool FindDuplicateApp::ensure1k(AppAttrbItem& item, int index)
{
    signed char& state = item.m_state1k[size_t(index)];
    // A failed digest is stored as -1 and not tried again, so an unreadable file costs one attempt
    // over all comparisons.
    if (state == 0)
        state = m_algorithm.getMD5_1K(*item.AllFileInDirectory[index]) ? 1 : -1;
    return state == 1;
}

bool FindDuplicateApp::ensureFull(AppAttrbItem& item, int index)
{
    signed char& state = item.m_stateFull[size_t(index)];
    if (state == 0)
        state = m_algorithm.getMD5(*item.AllFileInDirectory[index]) ? 1 : -1;
    return state == 1;
}

// Matches files as a multiset: names and positions do not count, and two empty bundles are equal.
// Equal counts plus a separate partner in b for each file of a leave no file of b over.
bool FindDuplicateApp::CompareDir(AppAttrbItem& a, AppAttrbItem& b)
{
    if (a.AllFileInDirectory.size() != b.AllFileInDirectory.size())
        return false;
    for (int i = 0; i < a.AllFileInDirectory.size(); ++i)
        ensure1k(a, i);
    for (int i = 0; i < b.AllFileInDirectory.size(); ++i)
        ensure1k(b, i);

    // The pool of b's files, by size and first-kilobyte digest, each list in b's order.
    std::map<std::pair<uint64_t, uint64_t>, std::deque<int>> pool;
    for (int i = 0; i < b.AllFileInDirectory.size(); ++i)
        if (b.m_state1k[size_t(i)] == 1)
            pool[{b.AllFileInDirectory[i]->fileSize, b.AllFileInDirectory[i]->md5_1k}].push_back(i);

    for (int i = 0; i < a.AllFileInDirectory.size(); ++i) {
        if (a.m_state1k[size_t(i)] != 1)
            return false; // an unreadable file matches nothing
        const fileAttrbItem& fa = *a.AllFileInDirectory[i];
        auto it = pool.find({fa.fileSize, fa.md5_1k});
        // The full digest waits until b has a file of the same size and first-kilobyte digest.
        if (it == pool.end() || !ensureFull(a, i))
            return false;
        std::deque<int>& candidates = it->second;
        auto match = candidates.end();
        for (auto c = candidates.begin(); c != candidates.end(); ++c) {
            if (ensureFull(b, *c) && b.AllFileInDirectory[*c]->md5 == fa.md5) {
                match = c;
                break;
            }
        }
        if (match == candidates.end())
            return false;
        // Each file of b serves once: if a holds X twice and b holds X and Y, the second X finds
        // no candidate and the bundles differ.
        candidates.erase(match);
    }
    return true;
}

void FindDuplicateApp::FindAppInArray(const QList<QByteArray>& bundlePaths, QList<AppGroup>& outArray)
{
    // Bundle members keep a link's own size, so their content is not held to it.
    m_algorithm.m_checkSize = false;
    InitInputAppDirectory(bundlePaths);
    while (!m_StopSearch && !m_AllAppItem.isEmpty()) {
        std::shared_ptr<AppAttrbItem> reference = m_AllAppItem.takeFirst();
        {
            QMutexLocker lock(&m_pathMutex);
            m_CurrentSearchFile = reference->DirectoryPathName;
        }
        AppGroup group;
        for (auto it = m_AllAppItem.begin(); it != m_AllAppItem.end();) {
            // The total size is compared first because it needs no file reading.
            if ((*it)->DirectorySize == reference->DirectorySize && CompareDir(**it, *reference)) {
                group.append(*it);
                it = m_AllAppItem.erase(it);
            } else {
                ++it;
            }
        }
        if (!group.isEmpty()) {
            group.append(reference);
            outArray.append(group);
        }
        // With 10 bundles of which 7 still wait this gives 30. Matched bundles leave the list
        // together with their reference, so the value can jump.
        if (m_AppCount > 0)
            m_Progress = int((m_AppCount - m_AllAppItem.size()) * 100 / m_AppCount);
    }
}

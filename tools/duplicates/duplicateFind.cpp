#include "tools/duplicates/duplicateFind.h"

#include "base/Log.h"

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <unistd.h>
#include <tuple>
#include <vector>

namespace {

constexpr int kWholeFileReaders = 4;

// Runs work(tasks[k]) for every k on up to `threads` threads, each with its own digest buffer;
// stops handing out tasks once stop is set.
void parallelFor(const std::vector<int>& tasks, int threads, const std::atomic<bool>& stop,
                 const std::function<void(algorithm&, int)>& work)
{
    std::atomic<size_t> next{0};
    auto run = [&] {
        algorithm alg;
        for (;;) {
            if (stop)
                return;
            const size_t k = next++;
            if (k >= tasks.size())
                return;
            work(alg, tasks[k]);
        }
    };
    const int count = int(std::min<size_t>(size_t(std::max(threads, 1)), tasks.size()));
    if (count <= 1) {
        if (!tasks.empty())
            run();
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(count - 1));
    for (int t = 1; t < count; ++t)
        pool.emplace_back(run);
    run();
    for (std::thread& t : pool)
        t.join();
}

} // namespace

void duplicateFind::setSearchOption(bool hidden, bool system)
{
    m_bSearchHiddenFile = hidden;
    m_bSearchSystemDirectory = system;
}

void duplicateFind::setCurrent(const QByteArray& path)
{
    // Every worker names each file it opens, and the screen looks ten times a second: when another
    // worker is naming its own file just now, that one will do.
    if (!m_phaseMutex.tryLock())
        return;
    m_CurrentSearchPath = path;
    m_phaseMutex.unlock();
}

int duplicateFind::getProgress() const
{
    int app = m_iAppProgress;
    {
        QMutexLocker lock(&m_phaseMutex);
        if (m_findDuplicateApp)
            app = m_findDuplicateApp->progress();
    }
    return (app + m_iProgress) / 2;
}

QString duplicateFind::getCurrentSearchPath() const
{
    QMutexLocker lock(&m_phaseMutex);
    if (m_fileList)
        return m_fileList->currentPath();
    if (m_findDuplicateApp)
        return m_findDuplicateApp->currentSearchFile();
    return DupPath::decode(m_CurrentSearchPath);
}

void duplicateFind::stopSearch()
{
    QMutexLocker lock(&m_phaseMutex);
    m_Stop = true;
    if (m_fileList)
        m_fileList->stopSearch();
    if (m_findDuplicateApp)
        m_findDuplicateApp->stopSearch();
}

void duplicateFind::findNewDuplicateFile(FileList& out, qsizetype fromIndex) const
{
    for (qsizetype i = std::max<qsizetype>(fromIndex, 0); i < m_newFileArray.size(); ++i)
        out.append(m_newFileArray[i]);
}

void duplicateFind::getNewAppDuplicateDir(QList<AppGroup>& out, qsizetype fromIndex) const
{
    for (qsizetype i = std::max<qsizetype>(fromIndex, 0); i < m_allAppArray.size(); ++i)
        out.append(m_allAppArray[i]);
}

bool duplicateFind::searchDuplicateFileAtPath(const QByteArray& path, uint64_t limittedSize)
{
    if (path.isEmpty())
        return false;
    const int fd = DupPath::open(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    close(fd);
    m_path = path;
    m_limittedSize = limittedSize;
    const bool result = _searchDuplicateFile();
    blog("findDuplicate result:%d", result);
    return result;
}

bool duplicateFind::_searchDuplicateFile()
{
    {
        QMutexLocker lock(&m_phaseMutex);
        m_fileList = std::make_unique<getFileList>();
        m_fileList->m_bSearchHiddenFile = m_bSearchHiddenFile;
        m_fileList->m_bSearchSystemDirectory = m_bSearchSystemDirectory;
        m_fileList->setThreadCount(m_threadCount);
    }
    // A stop that came before the walk began still ends the search after it.
    const bool walked = m_fileList->getListAtPath(m_path, m_allFileArray, DirectoryArray, m_limittedSize);
    {
        QMutexLocker lock(&m_phaseMutex);
        m_fileList.reset();
    }
    // The bundle phase reads only bundles, the file phase only files outside them: the bundles
    // are compared on a thread of their own while the files' first questions are asked.
    std::thread bundlePhase;
    if (!m_Stop) {
        if (DirectoryArray.isEmpty())
            getDuplicateApp(DirectoryArray);
        else
            bundlePhase = std::thread([this] { getDuplicateApp(DirectoryArray); });
    }
    // Before the whole-file reads: each of those takes a block of its own.
    auto bundlesDone = [&] {
        if (bundlePhase.joinable())
            bundlePhase.join();
    };
    bool result = true;
    if (!walked) {
        result = false;
    } else if (!m_Stop) {
        dropSecondPathsOfOneFile(m_allFileArray);
        if (m_allFileArray.isEmpty())
            result = false;
        else
            runFilePhase(bundlesDone);
    }
    bundlesDone();
    return result;
}

void duplicateFind::getDuplicateApp(const QList<QByteArray>& bundles)
{
    if (!bundles.isEmpty()) {
        FindDuplicateApp* phase = nullptr;
        {
            QMutexLocker lock(&m_phaseMutex);
            m_findDuplicateApp = std::make_unique<FindDuplicateApp>();
            phase = m_findDuplicateApp.get();
            if (m_Stop)
                phase->stopSearch();
        }
        phase->FindAppInArray(bundles, m_allAppArray);
        QMutexLocker lock(&m_phaseMutex);
        m_findDuplicateApp.reset();
    }
    m_iAppProgress = 100;
}

void duplicateFind::dropSecondPathsOfOneFile(FileList& files)
{
    // A file reached twice (hard links, a link to a folder inside the searched one, a bind mount)
    // is not its own copy: removing "the other copy" would remove the only one, or free nothing.
    // Sorted (device, inode, walk index): a file's later paths follow its first one.
    struct Path {
        uint64_t device, inode;
        qsizetype index;
        bool operator<(const Path& o) const
        {
            return std::tie(device, inode, index) < std::tie(o.device, o.inode, o.index);
        }
    };
    std::vector<Path> paths;
    paths.reserve(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i)
        if (files[i]->inode != 0)
            paths.push_back({files[i]->device, files[i]->inode, i});
    std::sort(paths.begin(), paths.end());
    std::vector<bool> drop(size_t(files.size()), false);
    bool any = false;
    for (size_t k = 1; k < paths.size(); ++k) {
        if (paths[k].device == paths[k - 1].device && paths[k].inode == paths[k - 1].inode) {
            drop[size_t(paths[k].index)] = true;
            any = true;
        }
    }
    if (!any)
        return;
    qsizetype i = 0;
    files.removeIf([&](const std::shared_ptr<fileAttrbItem>&) { return drop[size_t(i++)]; });
}

bool duplicateFind::runFilePhase(const std::function<void()>& beforeWholeFiles)
{
    const FileList& files = m_allFileArray;
    const qsizetype total = files.size();
    m_allFileCount = total;
    if (total == 0)
        return false;

    // Progress: two units per file, one when its first-kilobyte question is settled, one when
    // its whole-content question is.
    std::atomic<qint64> units{0};
    auto publish = [&] {
        m_iProgress = int(units.load() * 100 / (2 * total));
    };

    // Size classes: (size, walk index) sorted, so each class is a run with its members in walk order.
    std::vector<std::pair<uint64_t, int>> bySize;
    bySize.reserve(size_t(total));
    for (qsizetype i = 0; i < total; ++i)
        bySize.emplace_back(files[i]->fileSize, int(i));
    std::sort(bySize.begin(), bySize.end());
    std::vector<int> members; // walk indices of the multi-member classes, class after class
    std::vector<std::pair<size_t, size_t>> classes; // [begin, end) in members
    for (size_t a = 0; a < bySize.size();) {
        size_t b = a + 1;
        while (b < bySize.size() && bySize[b].first == bySize[a].first)
            ++b;
        if (b - a < 2) {
            units += 2;
        } else {
            classes.emplace_back(members.size(), members.size() + (b - a));
            for (size_t k = a; k < b; ++k)
                members.push_back(bySize[k].second);
        }
        a = b;
    }
    std::vector<std::pair<uint64_t, int>>().swap(bySize);
    std::vector<int> tasks(members);
    // Walk order: neighbours in the walk are usually neighbours on the disk.
    std::sort(tasks.begin(), tasks.end());
    publish();

    const int threads =
        m_threadCount > 0 ? m_threadCount : int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<signed char> state1k(size_t(total), 0), stateFull(size_t(total), 0);
    // The first-kilobyte digests of one size class [begin, end), sorted (one vector reused for
    // every class: most classes are small, and a table for each would cost more than the class).
    std::vector<uint64_t> heads;
    auto loadHeads = [&](size_t begin, size_t end) {
        heads.clear();
        for (size_t k = begin; k < end; ++k)
            if (state1k[size_t(members[k])] == 1)
                heads.push_back(files[members[k]]->md5_1k);
        std::sort(heads.begin(), heads.end());
    };
    // Whether another member of the loaded class has i's first-kilobyte digest.
    auto sharesHead = [&](int i) {
        const auto [lo, hi] = std::equal_range(heads.begin(), heads.end(), files[i]->md5_1k);
        return hi - lo > 1;
    };

    // First question for every member: its first kilobyte, or for a small file (one read either
    // way) its whole content with both digests.
    parallelFor(tasks, threads, m_Stop, [&](algorithm& alg, int i) {
        fileAttrbItem& f = *files[i];
        setCurrent(f.filePathName);
        if (m_readHook)
            m_readHook(f.filePathName);
        if (f.fileSize <= algorithm::kWholeAtOnce) {
            const signed char state = alg.getMD5(f) ? 1 : -1;
            state1k[size_t(i)] = state;
            stateFull[size_t(i)] = state;
            units += 2;
        } else {
            state1k[size_t(i)] = alg.getMD5_1K(f) ? 1 : -1;
            ++units;
        }
        publish();
    });

    beforeWholeFiles();
    // Whole-content digests for the larger files that share size and first kilobyte with another.
    tasks.clear();
    if (!m_Stop) {
        for (const auto& [begin, end] : classes) {
            if (files[members[begin]]->fileSize <= algorithm::kWholeAtOnce)
                continue; // settled by the first question
            loadHeads(begin, end);
            for (size_t k = begin; k < end; ++k) {
                const int i = members[k];
                if (state1k[size_t(i)] == 1 && sharesHead(i))
                    tasks.push_back(i);
                else
                    ++units;
            }
        }
        publish();
        // Largest first, so no worker is left with a big file at the end.
        std::stable_sort(tasks.begin(), tasks.end(),
                         [&](int a, int b) { return files[a]->fileSize > files[b]->fileSize; });
        // At most four readers of whole files: each fills its own 4 MiB block, and more of them
        // only add memory (the disk or the memory bus is the limit by then).
        parallelFor(tasks, std::min(threads, kWholeFileReaders), m_Stop, [&](algorithm& alg, int i) {
            fileAttrbItem& f = *files[i];
            setCurrent(f.filePathName);
            if (m_readHook)
                m_readHook(f.filePathName);
            stateFull[size_t(i)] = alg.getMD5(f) ? 1 : -1;
            ++units;
            publish();
        });
    }

    // Groups of the size classes whose questions were all settled (all of them unless stopped).
    struct Group {
        int first;
        std::vector<int> members;
    };
    std::vector<Group> groups;
    std::vector<std::tuple<uint64_t, uint64_t, int>> byDigest; // (md5_1k, md5, walk index), reused
    for (const auto& [begin, end] : classes) {
        bool settled = true;
        for (size_t k = begin; k < end && settled; ++k)
            settled = state1k[size_t(members[k])] != 0;
        if (!settled)
            continue;
        byDigest.clear();
        loadHeads(begin, end);
        for (size_t k = begin; k < end; ++k) {
            const int i = members[k];
            if (state1k[size_t(i)] != 1 || !sharesHead(i))
                continue;
            if (stateFull[size_t(i)] == 0) {
                settled = false;
                break;
            }
            if (stateFull[size_t(i)] == 1)
                byDigest.emplace_back(files[i]->md5_1k, files[i]->md5, i);
        }
        if (!settled)
            continue;
        // Equal digests become neighbours, each run in walk order.
        std::sort(byDigest.begin(), byDigest.end());
        for (size_t a = 0; a < byDigest.size();) {
            size_t b = a + 1;
            while (b < byDigest.size() && std::get<0>(byDigest[b]) == std::get<0>(byDigest[a]) &&
                   std::get<1>(byDigest[b]) == std::get<1>(byDigest[a]))
                ++b;
            if (b - a > 1) {
                Group g{std::get<2>(byDigest[a]), {}};
                for (size_t k = a; k < b; ++k)
                    g.members.push_back(std::get<2>(byDigest[k]));
                groups.push_back(std::move(g));
            }
            a = b;
        }
    }
    std::sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.first < b.first; });

    for (const Group& g : groups) {
        for (size_t k = 1; k < g.members.size(); ++k)
            m_newFileArray.append(files[g.members[k]]);
        m_newFileArray.append(files[g.first]);
    }
    if (!m_Stop)
        m_iProgress = 100;
    // Files that are nobody's duplicate are not needed any more.
    m_allFileArray.clear();
    return true;
}

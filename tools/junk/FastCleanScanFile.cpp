#include "tools/junk/FastCleanScanFile.h"

#include "base/ThreadHandOff.h"
#include "base/TreeSize.h"
#include "common/CommUti.h"
#include "platform/Platform.h"
#include "tools/junk/ScanClaims.h"

#include <QFile>
#include <QHash>
#include <QMimeDatabase>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kCategoryCount = 5;

struct Candidate {
    QByteArray path;       // absolute
    QByteArray name;       // last component
    qsizetype anchor = -1; // as TCTreeNode::anchor
};

// The anchor of a location, counted in its normalized path.
qsizetype normalizedAnchor(const platform::JunkLocation& l)
{
    return ScanClaims::normalized(l.path.left(l.anchor)).size();
}

struct Measured {
    TreeSize::Result size;
    TreeSize::LinkedFiles links; // the files with several links it holds
};

// Measures the trees of paths on a few threads and hands each result to onResult on the calling
// thread, in order, as soon as it and every one before it are done: the sizes are taken in
// parallel while the items still reach the screen one by one, in scan order.
void measureInOrder(const QList<QByteArray>& paths, const std::function<void(qsizetype, Measured&)>& onResult)
{
    const qsizetype n = paths.size();
    std::vector<Measured> results(static_cast<size_t>(n));
    std::vector<char> done(static_cast<size_t>(n), 0);
    std::mutex mutex;
    std::condition_variable ready;
    std::atomic<qsizetype> next{0};
    auto measure = [&] {
        for (qsizetype k = next++; k < n; k = next++) {
            Measured m;
            m.size = TreeSize::measure(paths[k], nullptr, &m.links);
            const std::lock_guard lock(mutex);
            results[size_t(k)] = std::move(m);
            done[size_t(k)] = 1;
            ready.notify_one();
        }
    };
    // A few walkers keep the disk busy; more only wait on it.
    const qsizetype walkers =
        std::min<qsizetype>(n, std::clamp(int(std::thread::hardware_concurrency()), 1, 8));
    std::vector<std::thread> pool;
    for (qsizetype t = 0; t < walkers; ++t)
        pool.emplace_back(measure);
    for (qsizetype k = 0; k < n; ++k) {
        {
            std::unique_lock lock(mutex);
            ready.wait(lock, [&] { return done[size_t(k)] != 0; });
        }
        onResult(k, results[size_t(k)]);
        results[size_t(k)].links.clear();
    }
    for (std::thread& t : pool)
        t.join();
}

QByteArray lastComponent(const QByteArray& path)
{
    const QByteArray p = ScanClaims::normalized(path);
    return p.mid(p.lastIndexOf('/') + 1);
}

// The two tests an entry a rule picked must pass: hidden names and the folders named after a
// running application (its caches are in use) are left alone.
bool isSkipped(const QString& text, const QSet<QString>& runningApps)
{
    return text.startsWith(QLatin1Char('.')) || runningApps.contains(text);
}

// Where a location leads when the part after its anchor is reached without following a link:
// the open folder holding its last component and that component's own status (not followed).
struct Reached {
    int parentFd = -1;
    QByteArray name;
    struct stat st {};
    Reached() = default;
    Reached(const Reached&) = delete;
    Reached& operator=(const Reached&) = delete;
    ~Reached()
    {
        if (parentFd >= 0)
            ::close(parentFd);
    }
};

bool reachBelowAnchor(const platform::JunkLocation& l, Reached* out)
{
    const QByteArray relative = ScanClaims::normalized('/' + l.path.mid(l.anchor)).mid(1);
    const qsizetype slash = relative.lastIndexOf('/');
    out->name = relative.mid(slash + 1);
    if (out->name.isEmpty() || out->name == "." || out->name == "..")
        return false;
    out->parentFd = platform::JunkLocations::openFolderBelow(l.path.left(l.anchor),
                                                             slash < 0 ? QByteArray() : relative.left(slash));
    return out->parentFd >= 0 &&
           fstatat(out->parentFd, out->name.constData(), &out->st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The candidates of a category, in scan order: every entry of each folder location, each entry a
// rule picked (unless its name is skipped) and each file a rule names. What lies after a
// location's anchor is reached without following a link; a folder there that is a link is an
// item as the link itself.
QList<Candidate> gather(const QList<platform::JunkLocation>& locations, const QSet<QString>& runningApps,
                        ScanClaims* claims)
{
    QList<Candidate> out;
    for (const platform::JunkLocation& l : locations) {
        if (!l.path.startsWith('/')) // never resolved against the current folder
            continue;
        const bool anchored = l.anchor > 0 && l.anchor < l.path.size();
        const qsizetype anchor = anchored ? normalizedAnchor(l) : -1;
        Reached reached;
        if (anchored && !reachBelowAnchor(l, &reached))
            continue; // missing, or reached only through a link
        if (l.kind == platform::JunkLocation::File) {
            if (anchored || platform::JunkLocations::exists(l.path))
                out.append({ScanClaims::normalized(l.path), lastComponent(l.path), anchor});
            continue;
        }
        if (l.kind == platform::JunkLocation::Item) {
            const QByteArray name = lastComponent(l.path);
            const QString text = QFile::decodeName(name);
            if (runningApps.contains(text))
                claims->protect(l.path); // no other rule may take it either
            if (isSkipped(text, runningApps) || (!anchored && !platform::JunkLocations::exists(l.path)))
                continue;
            out.append({ScanClaims::normalized(l.path), name, anchor});
            continue;
        }
        // A folder location's own text is absolute, so the name tests cannot apply to it; its
        // entries are all items, hidden ones included.
        QList<QByteArray> names;
        if (anchored) {
            if (S_ISLNK(reached.st.st_mode)) {
                out.append({ScanClaims::normalized(l.path), reached.name, anchor});
                continue;
            }
            const int fd = ::openat(reached.parentFd, reached.name.constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (!platform::JunkLocations::listFolderAt(fd, &names))
                continue;
        } else if (!platform::JunkLocations::listFolder(l.path, &names)) {
            continue; // missing, not a folder, unreadable, a dangling link or a loop
        }
        const QByteArray folder = ScanClaims::normalized(l.path);
        for (const QByteArray& name : names)
            out.append({platform::JunkLocations::join(folder, name), name, anchor});
    }
    return out;
}

// The path with the links of its folder resolved (the item itself is never followed), as the
// system names what processes hold. Each folder is resolved once per scan.
class RealPaths {
public:
    QByteArray of(const QByteArray& path)
    {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray folder = path.left(slash);
        auto it = m_folders.constFind(folder);
        if (it == m_folders.cend()) {
            char* real = ::realpath(folder.isEmpty() ? "/" : folder.constData(), nullptr);
            it = m_folders.insert(folder, real ? QByteArray(real) : folder);
            ::free(real);
        }
        return platform::JunkLocations::join(*it, path.mid(slash + 1));
    }

private:
    QHash<QByteArray, QByteArray> m_folders;
};

QString iconFor(const QByteArray& name, TreeSize::Kind kind)
{
    static const QMimeDatabase mimes;
    switch (kind) {
    case TreeSize::Kind::Folder:
    case TreeSize::Kind::UnreadableFolder:
        return QStringLiteral("inode-directory");
    case TreeSize::Kind::Link:
        return QStringLiteral("inode-symlink");
    default:
        return mimes.mimeTypeForFile(QFile::decodeName(name), QMimeDatabase::MatchExtension).iconName();
    }
}

} // namespace

FastCleanScanFile& FastCleanScanFile::shareInstall()
{
    static FastCleanScanFile instance;
    return instance;
}

QStringList FastCleanScanFile::getName()
{
    return {QStringLiteral("系统垃圾"), QStringLiteral("应用程序垃圾"), QStringLiteral("电子邮件附件"),
            QStringLiteral("废纸篓"), QStringLiteral("Xcode垃圾文件")};
}

QStringList FastCleanScanFile::subName()
{
    return {QStringLiteral("删除所有系统垃圾文件、无用的临时文件/缓存/日志等。"),
            QStringLiteral("删除应用程序产生的垃圾文件。"), QStringLiteral("删除无用的电子邮件附件。"),
            QStringLiteral("清空废纸篓。"), QStringLiteral("删除Xcode的垃圾文件。")};
}

QStringList FastCleanScanFile::getIcon()
{
    return {QStringLiteral("icon_system@2x.png"), QStringLiteral("icon_app@2x.png"),
            QStringLiteral("icon_email@2x.png"), QStringLiteral("icon_trash@2x.png"),
            QStringLiteral("ic_xcode@2x.png")};
}

void FastCleanScanFile::post(std::function<void()> call) const
{
    handoff::post(m_delegate.data(), std::move(call));
}

QList<TCTreeNodePtr> FastCleanScanFile::beginScan()
{
    m_beStop.store(false);
    const QStringList names = getName(), subNames = subName(), icons = getIcon();

    // Read the running applications once: the list does not change meaningfully during a scan.
    QSet<QString> runningApps;
    for (const platform::RunningApp& app : platform::current().workspace().runningApplications())
        runningApps.insert(app.bundleIdentifier);
    runningApps.remove(QString());

    ScanClaims claims;
    for (const QByteArray& path : platform::current().workspace().heldPaths())
        claims.hold(path);
    RealPaths realPaths;
    // A file with several links takes its disk space once in the whole scan, so the totals of the
    // categories add up to the space the junk really takes.
    TreeSize::LinkedFiles linked;
    QList<TCTreeNodePtr> result;
    for (int i = 0; i < kCategoryCount; ++i) {
        QList<platform::JunkLocation> locations;
        CommUti::folderPath(i, locations);

        auto category = std::make_shared<TCTreeNode>();
        category->title = names[i];
        category->subTitle = subNames[i];
        category->image = icons[i];
        const int itemSelectState = i <= 2 ? 1 : 0;

        quint64 total = 0;
        quint64 diskTotal = 0;
        if (!m_beStop.load()) {
            QList<Candidate> candidates = gather(locations, runningApps, &claims);
            // What a running process holds open is in use, whatever the folder is called.
            candidates.removeIf([&](const Candidate& c) { return claims.hasHeld(realPaths.of(c.path)); });
            QList<QByteArray> paths;
            paths.reserve(candidates.size());
            for (const Candidate& c : candidates)
                paths.append(c.path);
            const QList<int> taken = claims.take(paths);
            QList<QByteArray> takenPaths;
            takenPaths.reserve(taken.size());
            for (int k : taken)
                takenPaths.append(candidates[k].path);
            // The walker behind sizeOfFileRef: one listing per folder, no link followed.
            measureInOrder(takenPaths, [&](qsizetype index, Measured& m) {
                const TreeSize::Result& measured = m.size;
                const Candidate& c = candidates[taken[index]];
                if (measured.kind == TreeSize::Kind::Missing)
                    return; // gone since it was listed
                auto item = std::make_shared<TCTreeNode>();
                item->nativePath = c.path;
                item->anchor = c.anchor;
                item->path = QFile::decodeName(c.path);
                item->title = QFile::decodeName(c.name);
                item->byte = measured.bytes;
                item->diskByte = measured.diskBytes - std::min(measured.diskBytes, linked.absorb(m.links));
                item->size = CommUti::convertVolSpace(measured.bytes);
                item->selectState = itemSelectState;
                item->image = iconFor(c.name, measured.kind);
                category->children.append(item->path);
                category->detailChildren.append(item);
                total += measured.bytes;
                diskTotal += item->diskByte;
                if (pathSEL)
                    post([f = pathSEL, p = item->path] { f(p); });
            });
        }
        category->byte = total;
        category->diskByte = diskTotal;
        category->count = int(category->detailChildren.size());
        category->size = CommUti::convertVolSpace(total);
        result.append(category);
        if (progressSEL)
            post([f = progressSEL, i] { f(i); });
    }
    return result;
}

void FastCleanScanFile::showSizes(const QList<TCTreeNodePtr>& categories, SizeMeasure measure)
{
    for (const TCTreeNodePtr& category : categories) {
        quint64 total = 0;
        for (const TCTreeNodePtr& item : std::as_const(category->detailChildren)) {
            item->size = CommUti::convertVolSpace(item->bytes(measure));
            total += item->bytes(measure);
        }
        category->size = CommUti::convertVolSpace(total);
    }
}

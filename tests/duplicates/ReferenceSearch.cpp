/*
 * Finds groups of equal files and equal bundles by direct comparison. run walks the tree, drops
 * further paths to an inode already seen, and passes files to filePhase and bundle folders to
 * bundlePhase. Both phases take the first remaining entry as reference, compare sizes before
 * digests, and remove what matched so it is not grouped twice. Digests are computed on demand and
 * stored in the records, which are therefore passed by reference.
 */
#include "ReferenceSearch.h"

#include "DupFixture.h"

#include "tools/duplicates/crc.h"
#include "tools/duplicates/getFileList.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <optional>
#include <set>
#include <sys/stat.h>

namespace ReferenceSearch {
namespace {

struct Record {
    QByteArray path;
    quint64 size = 0;
    // Holds the CRC from digest, as does md5_1k. Zero means not computed yet; a file whose digest
    // really is 0 is just read again with the same result.
    quint64 md5 = 0;
    quint64 md5_1k = 0;
    bool isLink = false; // read through the link it would be another file than the one listed
};

using Identity = std::pair<quint64, quint64>;

// With followLink a link and its target count as the same thing; without it the link has an
// identity of its own. Nothing is returned when the path cannot be examined.
std::optional<Identity> identity(const QByteArray& path, bool followLink)
{
    struct stat st;
    if ((followLink ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) != 0)
        return std::nullopt;
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<quint64> digest(const QByteArray& path, qint64 limit)
{
    QFile f(QFile::decodeName(path));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = limit < 0 ? f.readAll() : f.read(limit);
    // A whole read that yields nothing counts as a failure, so empty files do not match each
    // other. The check is limited to whole reads: a limited read of an empty file still gives a
    // digest.
    if (limit < 0 && data.isEmpty())
        return std::nullopt;
    return crc::updateBytewise(crc::kStart, reinterpret_cast<const unsigned char*>(data.constData()),
                               size_t(data.size()));
}

// Makes sure the digest of the whole file is present. False means the record cannot take part in a
// match.
bool full(Record& r)
{
    if (r.isLink)
        return false;
    if (r.md5)
        return true;
    auto d = digest(r.path, -1);
    r.md5 = d.value_or(0);
    return d.has_value();
}

bool firstKilobyte(Record& r)
{
    if (r.isLink)
        return false;
    if (r.md5_1k)
        return true;
    auto d = digest(r.path, 1024);
    r.md5_1k = d.value_or(0);
    return d.has_value();
}

// Works on indexes into all, so digests stored for a candidate are still there when it becomes the
// reference. Three equal files w0, w1, w2 come out as w1, w2, w0.
QList<QByteArray> filePhase(QList<Record> all)
{
    QList<QByteArray> out;
    QList<int> remaining;
    for (int i = 0; i < all.size(); ++i)
        remaining << i;
    while (!remaining.isEmpty()) {
        const int ref = remaining.takeFirst();
        QList<int> same;
        for (int c : remaining)
            if (all[c].size == all[ref].size)
                same << c;
        if (same.isEmpty())
            continue;
        // A reference that cannot be read drops out alone; its candidates stay in remaining and
        // are tried against each other later.
        if (!full(all[ref]) || !firstKilobyte(all[ref]))
            continue;
        QList<int> matches;
        for (int c : same) {
            if (!firstKilobyte(all[c]) || all[c].md5_1k != all[ref].md5_1k)
                continue;
            if (!full(all[c]))
                continue;
            if (all[c].md5 == all[ref].md5)
                matches << c;
        }
        if (matches.isEmpty())
            continue;
        for (int m : matches) {
            // Taken out only now, after the loop over the candidates. Those of equal size that did
            // not match stay and get their turn as reference.
            remaining.removeOne(m);
            out << all[m].path;
        }
        out << all[ref].path;
    }
    return out;
}

struct Bundle {
    QByteArray path;
    quint64 size = 0;
    QList<Record> files;
};

// Compares contents without regard to names or order. A file that is empty or unreadable fails
// full, so a bundle holding one matches nothing, while two bundles without files do match.
bool compareDir(Bundle& a, Bundle& b)
{
    if (a.files.size() != b.files.size())
        return false;
    for (Record& r : a.files)
        firstKilobyte(r);
    for (Record& r : b.files)
        firstKilobyte(r);
    // Each file of b can be used once. With contents x, x, y against x, y, y the second x finds no
    // partner left and the bundles differ.
    QList<Record*> pool;
    for (Record& r : b.files)
        pool << &r;
    for (Record& r : a.files) {
        bool found = false;
        for (qsizetype k = 0; k < pool.size(); ++k) {
            Record& p = *pool[k];
            if (p.md5_1k == r.md5_1k && p.size == r.size && full(r) && full(p) && p.md5 == r.md5) {
                pool.removeAt(k);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

QList<QList<QByteArray>> bundlePhase(const QList<QByteArray>& paths)
{
    QList<Bundle> remaining;
    std::set<Identity> seen; // a bundle reached by two paths is one bundle, found by the first
    for (const QByteArray& p : paths) {
        const auto id = identity(p, true);
        if (!id || !seen.insert(*id).second)
            continue;
        Bundle b;
        b.path = p;
        QDirIterator it(QFile::decodeName(p), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            Record r;
            r.path = QFile::encodeName(info.filePath());
            r.size = quint64(info.size());
            b.size += r.size;
            b.files << r;
        }
        remaining << b;
    }
    QList<QList<QByteArray>> out;
    while (!remaining.isEmpty()) {
        Bundle ref = remaining.takeFirst();
        QList<QByteArray> group;
        // k moves on only when nothing was removed, because after removeAt the next bundle already
        // stands at k.
        for (qsizetype k = 0; k < remaining.size();) {
            if (remaining[k].size == ref.size && compareDir(remaining[k], ref)) {
                group << remaining[k].path;
                remaining.removeAt(k);
            } else {
                ++k;
            }
        }
        if (!group.isEmpty())
            out << (group << ref.path);
    }
    return out;
}

} // namespace

Result run(const QString& root)
{
    getFileList::FileList files;
    QList<QByteArray> bundles;
    DupFixture::walk(root, files, bundles);
    QList<Record> records;
    std::set<Identity> seen; // a file reached by two paths is one file, found by the first
    for (const auto& f : files) {
        // Links are not followed here, so a link and its target stay two entries. Unlike a bundle,
        // a file without an identity is kept in the list.
        const auto id = identity(f->filePathName, false);
        if (id && !seen.insert(*id).second)
            continue;
        struct stat st;
        const bool isLink = ::lstat(f->filePathName.constData(), &st) == 0 && S_ISLNK(st.st_mode);
        records << Record{f->filePathName, f->fileSize, 0, 0, isLink};
    }
    return {filePhase(records), bundlePhase(bundles)};
}

} // namespace ReferenceSearch

/*
 * Runs duplicate searches over trees in temporary folders and checks which files and bundles come
 * out, in which order, and how the digests treat large, changed or vanished files. Tests of file
 * groups go through flatResult(), which runs one search and flattens its groups into paths.
 * Expected order comes from a separate walk of the same tree, and expected digests from the crc
 * functions. Two tests install a log sink as a hook that changes files in the middle of a search;
 * it captures locals, so the previous sink is put back before they go out of scope.
 */
#include "DupFixture.h"

#include "base/Log.h"
#include "tools/duplicates/DuplicateFilesOpt.h"
#include "tools/duplicates/algorithm.h"
#include "tools/duplicates/crc.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using DupFixture::bytes;
using DupFixture::enc;
using DupFixture::put;

namespace {

// The caller keeps opt, so it can set threads before, stop the search from a hook, or query it
// afterwards. Without a search object the list is empty.
QList<QByteArray> flatResult(const QString& root, DuplicateFilesOpt& opt)
{
    opt.beginSearchAtPath(root, 0);
    duplicateFind::FileList files;
    if (opt.search())
        opt.search()->getAllDuplicateFile(files);
    QList<QByteArray> paths;
    for (const auto& f : files)
        paths << f->filePathName;
    return paths;
}

QList<QByteArray> flatResult(const QString& root)
{
    DuplicateFilesOpt opt;
    return flatResult(root, opt);
}

uint64_t crcOf(const QByteArray& data)
{
    return crc::update(crc::kStart, reinterpret_cast<const unsigned char*>(data.constData()),
                       size_t(data.size()));
}

// The CRC register after n more zero bytes, without touching n bytes: one zero byte is a linear
// map of the register, so n of them are that map's n-th power (by squaring).
struct Gf2Matrix {
    // col[i] is what the map makes of a register in which only bit i is set.
    uint64_t col[64];
    // XORs the columns that belong to the set bits of v: for v = 5 the result is col[0] ^ col[2].
    // The loop ends when no bits are left, so 0 maps to 0.
    uint64_t times(uint64_t v) const
    {
        uint64_t r = 0;
        for (int i = 0; v; ++i, v >>= 1)
            if (v & 1)
                r ^= col[i];
        return r;
    }
    // Composes two maps: column i of the product is this map applied to column i of m, so m acts
    // first.
    Gf2Matrix times(const Gf2Matrix& m) const
    {
        Gf2Matrix r;
        for (int i = 0; i < 64; ++i)
            r.col[i] = times(m.col[i]);
        return r;
    }
};

// step stands for 1, 2, 4, ... zero bytes in turn and is applied where n has that bit set. For n =
// 5 the value goes through the one-byte and the four-byte map. With n = 0 it comes back unchanged.
uint64_t afterZeros(uint64_t value, uint64_t n)
{
    Gf2Matrix step;
    const unsigned char zero = 0;
    // A zero byte brings in nothing of its own, so its effect on each single-bit register gives
    // one column of the map.
    for (int i = 0; i < 64; ++i)
        step.col[i] = crc::updateBytewise(uint64_t(1) << i, &zero, 1);
    for (; n; n >>= 1) {
        if (n & 1)
            value = step.times(value);
        step = step.times(step);
    }
    return value;
}

} // namespace

TEST(Detection, ThreeIdenticalFilesComeAsLaterOnesThenTheEarliest)
{
    QTemporaryDir dir;
    for (const char* name : {"A", "B", "C"})
        put(dir.path(), name, "same content");
    put(dir.path(), "D", "other conten"); // same size, other bytes
    const QList<QByteArray> walk = DupFixture::walkOrder(dir.path());
    QList<QByteArray> same;
    for (const QByteArray& p : walk)
        if (!p.endsWith("/D"))
            same << p;
    ASSERT_EQ(same.size(), 3);
    // The first file in walk order is the reference and closes the group; the others stand before
    // it in walk order.
    EXPECT_EQ(flatResult(dir.path()), (QList<QByteArray>{same[1], same[2], same[0]}));
}

TEST(Detection, WhatIsAndIsNotAGroup)
{
    const QByteArray head = bytes(1024, 9);
    struct Case {
        const char* what;
        QByteArray a, b;
        bool group;
    };
    // The sizes sit on and next to 1024 bytes and 4 MiB. The 4 MiB + 1 pair relies on bytes()
    // giving the same leading bytes for equal seeds: the second content is that prefix plus the
    // last byte with its lowest bit flipped.
    const Case cases[] = {
        {"equal first kilobyte, different later", head + "tail-1", head + "tail-2", false},
        {"identical, shorter than a kilobyte", "tiny", "tiny", true},
        {"identical, exactly one kilobyte", head, head, true},
        {"identical, exactly 4 MiB", bytes(4 << 20, 4), bytes(4 << 20, 4), true},
        {"differing only in the last byte of 4 MiB + 1", bytes((4 << 20) + 1, 5),
         bytes(4 << 20, 5) + QByteArray(1, char(bytes((4 << 20) + 1, 5).back() ^ 1)), false},
        {"different sizes", "abc", "abcd", false},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps its files from matching those of another case.
        QTemporaryDir dir;
        put(dir.path(), "one", c.a);
        put(dir.path(), "two", c.b);
        EXPECT_EQ(flatResult(dir.path()).size(), c.group ? 2 : 0) << c.what;
    }
}

TEST(Detection, WholeContentDigestOfExactly4MiBEqualsTheContentsCrc)
{
    QTemporaryDir dir;
    const QByteArray content = bytes(4 << 20, 11);
    fileAttrbItem item;
    item.filePathName = enc(put(dir.path(), "four", content));
    item.fileSize = uint64_t(content.size());
    algorithm alg;
    ASSERT_TRUE(alg.getMD5(item));
    // The field named md5 holds a CRC-64, so it compares directly with crcOf().
    EXPECT_EQ(item.md5, crcOf(content));
    EXPECT_EQ(alg.lastOpenCount(), 1);
    ASSERT_TRUE(alg.getMD5_1K(item));
    EXPECT_EQ(item.md5_1k, crcOf(content.left(1024)));
}

TEST(Detection, AFileOf2Point5GiBIsReadThroughThreeDescriptorsWithOneUnbrokenCrc)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/sparse";
    const uint64_t size = 5ull << 29; // 2.5 GiB, nearly all holes
    const QByteArray mark = "mark";
    // The second mark covers the offsets 2^30 - 2 to 2^30 + 1, two bytes on either side of the
    // reopen, so a byte lost or read twice there would change the digest.
    const uint64_t marks[] = {0, (1ull << 30) - 2, size - mark.size()}; // one across the first reopen
    {
        const int fd = ::open(enc(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
        for (uint64_t at : marks)
            ASSERT_EQ(pwrite(fd, mark.constData(), size_t(mark.size()), off_t(at)), mark.size());
        ::close(fd);
    }
    uint64_t expected = crc::kStart;
    uint64_t position = 0;
    // Builds the expected digest without reading the file: afterZeros() crosses each hole, then
    // update() adds the 4 mark bytes. The first gap is 0, the second 2^30 - 2 - 4 = 2^30 - 6. The
    // last mark ends at the file's size, so no hole follows it.
    for (uint64_t at : marks) {
        expected = afterZeros(expected, at - position);
        expected = crc::update(expected, reinterpret_cast<const unsigned char*>(mark.constData()),
                               size_t(mark.size()));
        position = at + uint64_t(mark.size());
    }

    fileAttrbItem item;
    item.filePathName = enc(path);
    item.fileSize = size;
    algorithm alg;
    ASSERT_TRUE(alg.getMD5(item));
    // One descriptor for each GiB begun: 1 + 1 + 0.5 GiB makes three.
    EXPECT_EQ(alg.lastOpenCount(), 3);
    EXPECT_EQ(item.md5, expected);
}

TEST(Detection, DigestsRefuseAFileWhoseSizeChangedOrThatVanished)
{
    QTemporaryDir dir;
    fileAttrbItem item;
    item.filePathName = enc(put(dir.path(), "f", "12345"));
    // The file has 5 bytes, so both digests must refuse it and leave md5 at 0.
    item.fileSize = 4; // what the walk saw
    algorithm alg;
    EXPECT_FALSE(alg.getMD5(item));
    EXPECT_FALSE(alg.getMD5_1K(item));
    EXPECT_EQ(item.md5, 0u);

    Log::Capture log;
    item.filePathName = enc(dir.path() + "/gone");
    EXPECT_FALSE(alg.getMD5(item));
    EXPECT_TRUE(log.contains("open file :" + dir.path() + "/gone failed"));
    EXPECT_FALSE(alg.getMD5_1K(item));
    // The two messages differ only in the space before the colon, which tells the failed reads
    // apart.
    EXPECT_TRUE(log.contains("open file:" + dir.path() + "/gone failed"));
}

TEST(Detection, FilesThatChangeOrVanishDuringTheSearchAreNeverReported)
{
    QTemporaryDir dir;
    // The first four letters make the content, so "grow1" and "grow2" both hold "grow content".
    // All six files have 12 bytes and so share one size.
    for (const char* name : {"grow1", "grow2", "gone1", "gone2", "keep1", "keep2"})
        put(dir.path(), name, QByteArray(name).left(4) + " content");
    // Above the size read whole at once, the growth shows only in the whole-content read.
    for (const char* name : {"large1", "large2"})
        put(dir.path(), name, bytes(70000, 5));
    // Between the walk and the digests: the walker's candidate line comes first.
    const Log::Sink previous = Log::setSink([&](const QString& line) {
        // The space after the name marks its end in the log line, and trimmed() removes it to get
        // the path. The one appended byte makes the size differ from what the walk recorded.
        for (const char* grown : {"/grow1 ", "/large1 "}) {
            if (line.startsWith("file:") && line.contains(grown)) {
                QFile f(dir.path() + QString::fromLatin1(grown).trimmed());
                f.open(QIODevice::Append);
                f.write("!");
            }
        }
        if (line.startsWith("file:") && line.contains("/gone1 "))
            QFile::remove(dir.path() + "/gone1");
    });
    const QList<QByteArray> found = flatResult(dir.path());
    Log::setSink(previous);
    // Each changed or removed file leaves its twin without a partner, so the keep pair alone
    // remains.
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].endsWith("/keep1") || found[0].endsWith("/keep2"));
}

TEST(Detection, DuplicatedBundlesFormOneGroupWithTheReferenceLast)
{
    QTemporaryDir dir;
    const QByteArray exe = bytes(3000, 1), res = bytes(200, 2);
    put(dir.path(), "x/Tool.app/Contents/MacOS/tool", exe);
    put(dir.path(), "x/Tool.app/Contents/Resources/r", res);
    put(dir.path(), "y/Tool.app/Contents/MacOS/tool", exe);
    put(dir.path(), "y/Tool.app/Contents/Resources/other-name", res); // names are not compared
    // Same total size and number of files, one file differs.
    QByteArray changed = exe;
    // Byte 2000 lies beyond the first kilobyte, so comparing only the beginnings would wrongly
    // take z for a duplicate.
    changed[2000] = char(changed[2000] ^ 1);
    put(dir.path(), "z/Tool.app/Contents/MacOS/tool", changed);
    put(dir.path(), "z/Tool.app/Contents/Resources/r", res);

    DuplicateFilesOpt opt;
    opt.beginSearchAtPath(dir.path(), 0);
    QList<duplicateFind::AppGroup> groups;
    opt.search()->getAllAppDuplicateDir(groups);
    ASSERT_EQ(groups.size(), 1);
    ASSERT_EQ(groups[0].size(), 2);
    const QByteArray first = groups[0][0]->DirectoryPathName, last = groups[0][1]->DirectoryPathName;
    EXPECT_TRUE(first.endsWith("/Tool.app") && last.endsWith("/Tool.app"));
    // Whether x or y is the reference depends on the walk, so only the absence of z is checked.
    EXPECT_FALSE(first.contains("/z/") || last.contains("/z/"));
    EXPECT_EQ(groups[0][0]->DirectorySize, uint64_t(exe.size() + res.size()));
}

TEST(Detection, FacadeLogsItsSearchAndServesOnlyOne)
{
    QTemporaryDir dir;
    put(dir.path(), "a", "x");
    Log::Capture log;
    DuplicateFilesOpt opt;
    EXPECT_EQ(opt.getProgress(), 0);
    opt.beginSearchAtPath(dir.path(), 0);
    EXPECT_TRUE(log.contains(" -INFO:search Path:" + dir.path() + "  limitedsize:0"));
    // A lone file forms no group, yet the logged result is 1.
    EXPECT_TRUE(log.contains("findDuplicate result:1"));
    opt.beginSearchAtPath(dir.path(), 0);
    EXPECT_TRUE(log.contains("error need reinit"));

    DuplicateFilesOpt missing;
    missing.beginSearchAtPath(dir.path() + "/none", 0);
    TreeNode::Ptr root;
    EXPECT_FALSE(missing.getDuplicateFiles(root));
}

TEST(Detection, StoppingDuringTheFilePhaseKeepsTheGroupsAlreadySettled)
{
    QTemporaryDir dir;
    for (int i = 0; i < 6; ++i) { // small pairs: one read of each settles them
        const QByteArray body = bytes(10 + i, quint32(i));
        put(dir.path(), QStringLiteral("p%1a").arg(i), body);
        put(dir.path(), QStringLiteral("p%1b").arg(i), body);
    }
    const QString vanishing = put(dir.path(), "v", bytes(40, 100));
    put(dir.path(), "w", bytes(40, 101)); // v's size mate, so v gets digested
    const QList<QByteArray> walk = DupFixture::walkOrder(dir.path());
    const qsizetype stopAt = walk.indexOf(enc(vanishing));
    ASSERT_GE(stopAt, 0);

    // The groups whose members all come before v in the walk, in the order the search gives them.
    QList<QByteArray> expected;
    // Each pair is handled once, at its earlier member: t > k skips the later one, and t < stopAt
    // drops pairs not complete before v. The twin goes in first because the earliest file closes
    // its group.
    for (qsizetype k = 0; k < stopAt; ++k) {
        const QByteArray name = DupPath::lastComponent(walk[k]);
        if (!name.startsWith('p') || (!name.endsWith('a') && !name.endsWith('b')))
            continue;
        // Swaps the last letter, so a path ending in p3a gives the one ending in p3b.
        const QByteArray twin = walk[k].chopped(1) + (name.endsWith('a') ? "b" : "a");
        const qsizetype t = walk.indexOf(twin);
        if (t > k && t < stopAt)
            expected << twin << walk[k];
    }

    DuplicateFilesOpt opt;
    // With one thread the files are read one after another, which makes the groups settled before
    // v predictable.
    opt.setThreadCount(1);
    // v vanishes after the walk listed it; reading it fails, and that failure stops the search.
    const Log::Sink previous = Log::setSink([&](const QString& line) {
        if (line == "file:" + vanishing + " filesize:40")
            QFile::remove(vanishing);
        // A small file's first read is of its whole content, whose failure has its own text.
        if (line == "open file:" + vanishing + " failed" || line == "open file :" + vanishing + " failed")
            opt.stopSearch();
    });
    const QList<QByteArray> found = flatResult(dir.path(), opt);
    Log::setSink(previous);
    EXPECT_EQ(found, expected);
    TreeNode::Ptr root;
    // A stopped search still hands out a tree if at least one group was settled.
    EXPECT_EQ(opt.getDuplicateFiles(root), !expected.isEmpty());
}

TEST(Detection, FilesBelowAPathTooLongForOneSystemCallAreReachedAndCompared)
{
    QTemporaryDir dir;
    // Declared after dir and therefore destroyed before it, so the deep chain is gone when
    // QTemporaryDir cleans up.
    struct Cleanup {
        QString root;
        ~Cleanup() { DupFixture::removeDeep(root); }
    } cleanup{dir.path()};
    const QByteArray body = bytes(3000, 12);
    // 25 names of 200 bytes with their slashes add 25 * 201 = 5025 bytes, which is past 4096 even
    // without the root.
    const QByteArray deep = DupFixture::putDeep(dir.path(), 25, "deep.dat", body);
    ASSERT_GT(deep.size(), 4096);
    const QByteArray near = enc(put(dir.path(), "near.dat", body));

    const QList<QByteArray> found = flatResult(dir.path());
    EXPECT_EQ(found.size(), 2);
    EXPECT_TRUE(found.contains(deep));
    EXPECT_TRUE(found.contains(near));
}

/*
 * Checks which files the duplicate finder's folder walk takes as candidates, which bundles it
 * collects and in what order. WalkTest builds a small tree for each test and compares files as
 * sets, since the order in which a folder is read is up to the file system. WalkRules calls the
 * name rules directly, without a tree. WalkOrder builds a larger random tree and holds the
 * walker's lists, order included, to those of SerialWalk. Both sides read the same folders
 * unsorted, so the tree must not change between the two walks.
 */
#include "DupFixture.h"

#include "base/Log.h"
#include "tests/support/TestEnv.h"
#include "tools/duplicates/getFileList.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <functional>
#include <sys/stat.h>

using DupFixture::enc;
using DupFixture::put;

namespace {

struct Walked {
    bool ok = false;
    QSet<QByteArray> files; // relative to the root
    QList<QByteArray> bundles;
    QMap<QByteArray, quint64> sizes;
};

// The root must come without a trailing slash, because the prefix is cut off by length alone. For
// root /t/a the prefix is "/t/a/", 5 bytes, so /t/a/sub/x becomes sub/x.
Walked walk(const QString& root, bool hidden, uint64_t limit)
{
    getFileList walker;
    walker.m_bSearchHiddenFile = hidden;
    getFileList::FileList files;
    Walked w;
    w.ok = walker.getListAtPath(root, files, w.bundles, limit);
    const QByteArray prefix = enc(root) + '/';
    for (const auto& f : files) {
        const QByteArray rel = f->filePathName.mid(prefix.size());
        w.files << rel;
        w.sizes[rel] = f->fileSize;
        EXPECT_EQ(f->fileName(), DupPath::lastComponent(f->filePathName));
        EXPECT_TRUE(f->ModificationDate.isValid());
        EXPECT_EQ(f->md5, 0u);
    }
    for (QByteArray& b : w.bundles)
        b = b.mid(prefix.size());
    return w;
}

class WalkTest : public ::testing::Test {
protected:
    // The sizes are picked around a limit of 5: 9, 10 and 50 bytes are above it, 5 is equal, 1 and
    // 0 are below. The second temporary folder lies outside the root, so o.txt can be found only
    // through a link.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(m_outside.isValid());
        root = m_dir.path();
        put(root, "big.bin", QByteArray(10, 'x'));
        put(root, "exact.bin", QByteArray(5, 'x')); // the limit itself: not a candidate
        put(root, "empty", {});
        put(root, ".hidden/h.txt", QByteArray(9, 'h'));
        put(root, "sub/.config/c.txt", QByteArray(9, 'c'));
        put(root, "sub/Library/l.txt", QByteArray(9, 'l'));
        put(root, "Foo.App/Contents/MacOS/exe", QByteArray(50, 'e'));
        put(root, "Foo.App/Contents/small", "s");
        put(m_outside.path(), "o.txt", QByteArray(9, 'o'));
        TestEnv::symlink(m_outside.path(), root + "/linkdir");      // top level: walked
        TestEnv::symlink(m_outside.path(), root + "/sub/deeplink"); // deeper: ignored
        TestEnv::symlink(root + "/sub/Library/l.txt", root + "/sub/filelink");
        TestEnv::symlink(root + "/nowhere", root + "/broken");
    }

    QTemporaryDir m_dir, m_outside;
    QString root;
};

} // namespace

TEST_F(WalkTest, CandidatesFollowTheLimitHiddenAndLinkRules)
{
    Log::Capture log;
    // Only a size strictly above the limit counts, so big.bin (10) is listed and exact.bin (5) is
    // not. sub/filelink and sub/deeplink stay out as links below the top level, while l.txt is
    // still found under its real path.
    const Walked w = walk(root, false, 5);
    ASSERT_TRUE(w.ok);
    EXPECT_EQ(w.files, (QSet<QByteArray>{"big.bin", "sub/Library/l.txt", "linkdir/o.txt"}));
    EXPECT_EQ(w.bundles, QList<QByteArray>{"Foo.App"}); // added once, through the large executable
    EXPECT_TRUE(log.contains("directory not exsts:" + root + "/broken"));
    EXPECT_TRUE(log.contains("file:" + root + "/big.bin filesize:10"));

    const Walked all = walk(root, true, 5);
    EXPECT_EQ(all.files, (QSet<QByteArray>{"big.bin", "sub/Library/l.txt", "linkdir/o.txt", ".hidden/h.txt",
                                           "sub/.config/c.txt"}));
}

TEST_F(WalkTest, LimitZeroListsEveryNonEmptyFile)
{
    // With limit 0 the test is size > 0, so exact.bin passes with 5 bytes and empty fails with 0.
    const Walked w = walk(root, false, 0);
    EXPECT_TRUE(w.files.contains("exact.bin"));
    EXPECT_FALSE(w.files.contains("empty"));
    EXPECT_FALSE(w.files.contains("Foo.App/Contents/small")); // inside a bundle: the bundle is compared
}

TEST_F(WalkTest, BundleIsNotAddedWhenNothingInsideExceedsTheLimit)
{
    const Walked w = walk(root, false, 1000000);
    EXPECT_TRUE(w.files.isEmpty());
    EXPECT_TRUE(w.bundles.isEmpty());
}

// The dot rule looks at the path below the root, so h.txt is found with hidden files off although
// the root's own name starts with a dot.
TEST_F(WalkTest, AHiddenSearchRootItselfIsSearched)
{
    const Walked w = walk(root + "/.hidden", false, 0);
    EXPECT_EQ(w.files, QSet<QByteArray>{"h.txt"});
}

TEST_F(WalkTest, UnreadableRootFailsAndAddsNothing)
{
    Log::Capture log;
    const Walked w = walk(root + "/missing", true, 0);
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.files.isEmpty());
    ASSERT_FALSE(log.lines().isEmpty());
    EXPECT_TRUE(log.lines().first().startsWith("get contents Of Directory At Path failed"));
}

TEST_F(WalkTest, StopEndsTheWalkBeforeTheNextCandidateAndStillAnswersTrue)
{
    for (int i = 0; i < 20; ++i)
        put(root, QStringLiteral("many/f%1").arg(i), QByteArray(20, 'm'));
    getFileList walker;
    getFileList::FileList files;
    QList<QByteArray> bundles;
    // The walker logs each candidate as it takes it; stop right after the first.
    const Log::Sink previous = Log::setSink([&](const QString& line) {
        if (line.startsWith("file:"))
            walker.stopSearch();
    });
    const bool ok = walker.getListAtPath(root, files, bundles, 0);
    // The sink holds references to this test's locals, so the former one must be back before they
    // go out of scope.
    Log::setSink(previous);
    EXPECT_TRUE(ok);
    EXPECT_EQ(files.size(), 1);
}

TEST(WalkRules, HiddenAndSystemNames)
{
    struct Case {
        const char* path;
        bool hidden;
        bool system;
    };
    // A path is hidden when a component starts with a dot, so "a/.config/x" is and "a/b.c/d" is
    // not. System names match in any case, and also without the leading slash or with more
    // components after them, as in "Library/x".
    const Case cases[] = {
        {"/Library", false, true},   {"/library", false, true},    {"/SYSTEM", false, true},
        {"/Volumes", false, true},   {"/bin", false, true},        {"/sbin", false, true},
        {"/Developer", false, true}, {"/Users", false, false},     {"/usr", false, false},
        {"/.Trash", true, false},    {"a/.config/x", true, false}, {".x", true, false},
        {"a/b.c/d", false, false},   {"Library/x", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getFileList::IsHiddenFile(c.path), c.hidden) << c.path;
        EXPECT_EQ(getFileList::IsSystemDirectory(c.path), c.system) << c.path;
    }
}

TEST(WalkRules, BundleDetectionTakesTheFirstAppComponentInAnyCase)
{
    getFileList walker;
    QList<QByteArray> bundles;
    // The third argument is the size, the fourth the limit. The first call cuts at A.app and
    // ignores the inner B.app; the second meets the same bundle and adds nothing. The return value
    // says only that the path lies in a bundle, so C.APP answers true although 0 > 0 keeps it off
    // the list.
    EXPECT_TRUE(walker.getAppDirectory("/x/A.app/Contents/B.app/f", bundles, 10, 0));
    EXPECT_TRUE(walker.getAppDirectory("/x/A.app/g", bundles, 10, 0));
    EXPECT_TRUE(walker.getAppDirectory("/y/C.APP/g", bundles, 0, 0)); // not above the limit: not added
    EXPECT_FALSE(walker.getAppDirectory("/x/apps/f.application", bundles, 10, 0));
    EXPECT_EQ(bundles, QList<QByteArray>{"/x/A.app"});
}

namespace {

// The walk's rules written as one plain depth-first recursion, to hold the walker's lists to.
struct SerialWalk {
    bool hidden = true;
    uint64_t limit = 0;
    qsizetype rootLength = 0;
    QList<QByteArray> files, bundles;

    // Names keep the raw readdir order, which the comparison relies on. A folder that can't be
    // opened counts as empty.
    static QList<QByteArray> names(const QByteArray& folder)
    {
        QList<QByteArray> out;
        DIR* dir = opendir(folder.constData());
        if (!dir)
            return out;
        while (dirent* e = readdir(dir))
            if (!DupPath::isDotEntry(e->d_name))
                out << e->d_name;
        closedir(dir);
        return out;
    }
    // The order of the tests matters. Hidden paths leave first and add no bundle, and a path in a
    // bundle returns before the file rule, so it is never listed singly, even when it is too small
    // to add the bundle. The hidden rule gets the path below the root, the bundle rule the full
    // path.
    void examine(const QByteArray& path, const struct stat& st, bool isDirectory)
    {
        if (!hidden && getFileList::IsHiddenFile(path.mid(rootLength)))
            return;
        const qsizetype bundle = getFileList::bundleLength(path);
        if (bundle >= 0) {
            // A folder's own st_size counts here as well. With limit 6, a 10-byte file in A.app
            // adds A.app once; later finds in it only return.
            if (uint64_t(st.st_size) > limit && !bundles.contains(path.left(bundle)))
                bundles << path.left(bundle);
            return;
        }
        if (!isDirectory && uint64_t(st.st_size) > limit)
            files << path;
    }
    void folder(const QByteArray& path)
    {
        for (const QByteArray& name : names(path)) {
            const QByteArray child = path + '/' + name;
            struct stat st;
            ASSERT_EQ(::lstat(child.constData(), &st), 0);
            if (S_ISLNK(st.st_mode))
                continue;
            if (S_ISDIR(st.st_mode)) {
                // Hidden folders are entered here whatever the setting; examine drops their
                // contents by the dot in the path.
                folder(child);
                examine(child, st, true);
            } else {
                examine(child, st, false);
            }
        }
    }
    // The top level has its own rules: stat follows links here, so a linked folder is walked, and
    // a broken link fails stat and is skipped. Folders at this level aren't examined themselves,
    // only their contents are.
    void run(const QByteArray& root)
    {
        rootLength = root.size() + 1;
        for (const QByteArray& name : names(root)) {
            const QByteArray child = root + '/' + name;
            struct stat own, st;
            if (::lstat(child.constData(), &own) != 0 || ::stat(child.constData(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (hidden || !name.startsWith('.'))
                    folder(child);
            } else {
                // The lstat result is passed on, so a link to a file counts with the size of the
                // link, not of its target.
                examine(child, own, false);
            }
        }
    }
};

} // namespace

// Folders are listed on several threads at once; the lists must still come out in the order of
// one depth-first walk (the results are ordered by it), bundles included.
TEST(WalkOrder, SeveralThreadsGiveTheListsOfOneDepthFirstWalk)
{
    QTemporaryDir dir, outside;
    ASSERT_TRUE(dir.isValid() && outside.isValid());
    const QString root = dir.path();
    QRandomGenerator rng(7);
    int counter = 0;
    // The lambda calls itself by name, hence std::function. Each folder gets 0 to 5 files of 0 to
    // 11 bytes and, until depth reaches 0, 1 to 3 subfolders (the upper bound 4 is exclusive).
    // About one file in five has a name like f12.app, so the bundle rule meets plain files too.
    std::function<void(const QString&, int)> fill = [&](const QString& folder, int depth) {
        const int files = int(rng.bounded(6));
        for (int i = 0; i < files; ++i)
            put(folder, QStringLiteral("f%1%2").arg(counter++).arg(rng.bounded(5) == 0 ? ".app" : ""),
                QByteArray(int(rng.bounded(12)), 'x'));
        if (depth == 0)
            return;
        const int folders = int(rng.bounded(1, 4));
        for (int i = 0; i < folders; ++i) {
            static const char* const kinds[] = {"d", "d", "d", ".h", "B.app", "C.APP"};
            const QString sub = folder + QStringLiteral("/%1%2").arg(kinds[rng.bounded(6)]).arg(counter++);
            QDir().mkpath(sub);
            fill(sub, depth - 1);
        }
    };
    fill(root, 5);
    put(outside.path(), "o/inner.bin", QByteArray(9, 'o'));
    ASSERT_TRUE(TestEnv::symlink(outside.path(), root + "/top-link"));      // walked
    ASSERT_TRUE(TestEnv::symlink(outside.path(), root + "/d-deep-link"));   // walked too: top level
    QDir().mkpath(root + "/d-last/x");
    ASSERT_TRUE(TestEnv::symlink(outside.path(), root + "/d-last/x/lower")); // ignored

    for (const bool hidden : {true, false}) {
        for (const uint64_t limit : {uint64_t(0), uint64_t(6)}) {
            SerialWalk expected;
            expected.hidden = hidden;
            expected.limit = limit;
            expected.run(enc(root));
            // Two empty lists would compare equal, so the expected ones must hold something before
            // the comparison proves anything.
            ASSERT_GT(expected.files.size(), 20);
            ASSERT_FALSE(expected.bundles.isEmpty());
            for (const int threads : {1, 3, 8}) {
                getFileList walker;
                walker.m_bSearchHiddenFile = hidden;
                walker.setThreadCount(threads);
                getFileList::FileList files;
                QList<QByteArray> bundles;
                ASSERT_TRUE(walker.getListAtPath(root, files, bundles, limit));
                QList<QByteArray> paths;
                for (const auto& f : files)
                    paths << f->filePathName;
                const QString what = QStringLiteral("hidden %1, limit %2, %3 threads").arg(hidden).arg(limit).arg(threads);
                EXPECT_EQ(paths, expected.files) << qPrintable(what);
                EXPECT_EQ(bundles, expected.bundles) << qPrintable(what);
            }
        }
    }
}

#include "DupFixture.h"

#include "base/Log.h"
#include "tests/support/TestEnv.h"
#include "tools/duplicates/getFileList.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using DupFixture::enc;
using DupFixture::put;

namespace {

struct Walked {
    bool ok = false;
    QSet<QByteArray> files; // relative to the root
    QList<QByteArray> bundles;
    QMap<QByteArray, quint64> sizes;
};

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
    EXPECT_TRUE(walker.getAppDirectory("/x/A.app/Contents/B.app/f", bundles, 10, 0));
    EXPECT_TRUE(walker.getAppDirectory("/x/A.app/g", bundles, 10, 0));
    EXPECT_TRUE(walker.getAppDirectory("/y/C.APP/g", bundles, 0, 0)); // not above the limit: not added
    EXPECT_FALSE(walker.getAppDirectory("/x/apps/f.application", bundles, 10, 0));
    EXPECT_EQ(bundles, QList<QByteArray>{"/x/A.app"});
}

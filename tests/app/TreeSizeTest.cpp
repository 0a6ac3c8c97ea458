/*
 * Checks the size measurement of files and folders, both directly through TreeSize::measure and
 * through the FileManagerUtils and CommUti functions that callers use. The fixture builds a small
 * tree with known file sizes, links and awkward names, and the tests compare totals against sums
 * written out by hand. Two further tests use a DiskUsageTree to separate the data size from the
 * space taken on disk and to follow files that have several names.
 */
#include "base/TreeSize.h"
#include "base/Log.h"
#include "common/CommUti.h"
#include "tests/support/DiskUsageTree.h"
#include "tests/support/TestEnv.h"
#include "tests/support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TreeSizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The tree is a subfolder, so that the large folder can lie beside it inside the same
        // temporary folder and be removed with it.
        root = m_dir.path() + QStringLiteral("/tree");
        TestEnv::writeSizedFile(root + "/a.txt", 100);
        TestEnv::writeSizedFile(root + "/.hidden", 7);
        TestEnv::writeSizedFile(root + "/sub/b.bin", 2000);
        TestEnv::writeSizedFile(root + "/sub/deeper/c", 30);
        TestEnv::writeSizedFile(root + "/sub/empty", 0);
        QDir().mkpath(root + "/emptyDir");
        // A large folder outside the tree, reached only through links.
        TestEnv::writeSizedFile(m_dir.path() + "/big/huge", 1'000'000);
        TestEnv::symlink(m_dir.path() + "/big", root + "/linkToBig");
        TestEnv::symlink(root, root + "/sub/loop"); // a link back up must not loop
        TestEnv::symlink(root + "/missing", root + "/dangling");
        // A name that is not UTF-8.
        const QByteArray odd = QFile::encodeName(root) + "/\xff\xfe-odd";
        const int fd = ::open(odd.constData(), O_CREAT | O_WRONLY, 0644);
        EXPECT_EQ(::write(fd, "12345", 5), 5);
        ::close(fd);
        // Must come after the links are made. A link's size is the length of its target path,
        // which changes with the temporary folder's name, so it is measured instead of written as
        // a constant.
        linksSize =
            linkSize(root + "/linkToBig") + linkSize(root + "/sub/loop") + linkSize(root + "/dangling");
    }

    static quint64 linkSize(const QString& path)
    {
        struct stat st;
        // lstat gives the size of the link itself; stat would report the target, and would fail
        // for the dangling link.
        lstat(QFile::encodeName(path).constData(), &st);
        return quint64(st.st_size);
    }

    QTemporaryDir m_dir;
    QString root;
    quint64 linksSize = 0;
};

TEST_F(TreeSizeTest, CountsEveryFileOnceAndLinksWithTheirOwnSize)
{
    // The files add up to 2142 bytes. Folders add nothing for themselves, and a followed link
    // would show up as an extra 1,000,000 bytes or as a repeated tree.
    const quint64 expected = 100 + 7 + 2000 + 30 + 0 + 5 + linksSize;
    EXPECT_EQ(FileManagerUtils::fileSize(root), expected);
    // The reference route must give the same total as the path route. The conversion returns an
    // optional, which holds a value here because the tree exists.
    EXPECT_EQ(CommUti::sizeOfFileRef(*FileManagerUtils::convertStringToFSRef(root)), expected);
    EXPECT_EQ(TreeSize::measure(QFile::encodeName(root)).kind, TreeSize::Kind::Folder);
}

TEST_F(TreeSizeTest, ALinkToALargeFolderCountsItsOwnSize)
{
    const QString link = root + "/linkToBig";
    EXPECT_TRUE(FileManagerUtils::isFileSymbolicLink(link));
    EXPECT_EQ(FileManagerUtils::fileSize(link), linkSize(link));
    // A path length stays far below 1000, while the folder behind the link holds 1,000,000 bytes.
    EXPECT_LT(FileManagerUtils::fileSize(link), 1000u);
    EXPECT_FALSE(FileManagerUtils::isFileSymbolicLink(root + "/a.txt"));
}

TEST_F(TreeSizeTest, FilesAndEmptyFoldersMeasureDirectly)
{
    EXPECT_EQ(FileManagerUtils::fileSize(root + "/sub/b.bin"), 2000u);
    EXPECT_EQ(FileManagerUtils::fileSize(root + "/emptyDir"), 0u);
    EXPECT_EQ(FileManagerUtils::fileSize(root + "/sub/empty"), 0u);
}

TEST_F(TreeSizeTest, AMissingPathGivesZeroAndOneLogLine)
{
    Log::Capture log;
    EXPECT_EQ(FileManagerUtils::fileSize(root + "/nope"), 0u);
    // The comparison covers the whole log, so it has to come before the null string is converted
    // below.
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Failed to create FSRef.")});
    EXPECT_FALSE(FileManagerUtils::convertStringToFSRef(QString()).has_value());
}

TEST_F(TreeSizeTest, AnUnreadableFolderContributesNothing)
{
    // The super-user reads every folder: the case runs as an ordinary user.
    if (Unprivileged::rerunAsNobody())
        return;
    // These 500 bytes are in neither expected result.
    TestEnv::writeSizedFile(root + "/locked/secret", 500);
    // Without any permission bits even the owner cannot list the folder. The mode is restored at
    // the end so that the temporary folder can be deleted.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "/locked").constData(), 0), 0);
    EXPECT_EQ(FileManagerUtils::fileSize(root), 100 + 7 + 2000 + 30 + 5 + linksSize);
    EXPECT_EQ(FileManagerUtils::fileSize(root + "/locked"), 0u);
    ::chmod(QFile::encodeName(root + "/locked").constData(), 0755);
}

TEST_F(TreeSizeTest, AStopRequestEndsTheWalk)
{
    // The flag is set before the walk starts, so not even the first file may be counted.
    std::atomic<bool> stop{true};
    EXPECT_EQ(TreeSize::measure(QFile::encodeName(root), &stop).bytes, 0u);
}

TEST(TreeSizeDiskUsage, CountsAllocatedBlocksAndEachLinkedFileOnce)
{
    QTemporaryDir dir;
    const DiskUsageTree tree(dir.path() + "/tree");
    if (!tree.isMeaningful())
        GTEST_SKIP() << "the temporary folder's file system allocates no sparse files";
    const TreeSize::Result r = TreeSize::measure(QFile::encodeName(tree.root));
    EXPECT_EQ(r.bytes, tree.logicalBytes());
    // The tree holds sparse data, so the blocks taken on disk are far fewer than the data size
    // suggests; the last check of this group asks for less than a thousandth.
    EXPECT_EQ(r.diskBytes, tree.diskBytes());
    EXPECT_EQ(r.size(SizeMeasure::Disk), r.diskBytes);
    EXPECT_LT(r.diskBytes, r.bytes / 1000);

    const TreeSize::Result small = TreeSize::measure(QFile::encodeName(tree.small));
    EXPECT_EQ(small.bytes, 10u);
    // The disk size can also exceed the data size: with blocks of 4096 bytes, these 10 bytes would
    // occupy 4096.
    EXPECT_EQ(small.diskBytes, TestEnv::diskBytes(tree.small)) << "a small file takes a whole block";
}

TEST(TreeSizeDiskUsage, MeasurementsSharingALinkRecordCountALinkedFileOnce)
{
    QTemporaryDir dir;
    const DiskUsageTree tree(dir.path());
    const quint64 blocks = TestEnv::diskBytes(tree.linked);
    // With zero blocks, a file counted in full could not be told from one left out, and the checks
    // below would prove nothing.
    ASSERT_GT(blocks, 0u);
    // Apart, each folder holds the whole file.
    EXPECT_EQ(TreeSize::measure(QFile::encodeName(tree.root + "/a")).diskBytes, blocks);
    EXPECT_EQ(TreeSize::measure(QFile::encodeName(tree.root + "/b")).diskBytes, blocks);
    // Together, the second name adds nothing; the data size counts both.
    TreeSize::LinkedFiles seen;
    EXPECT_EQ(TreeSize::measure(QFile::encodeName(tree.root + "/a"), nullptr, &seen).diskBytes, blocks);
    // Here the path names the linked file itself and not its folder; the shared record applies in
    // the same way.
    const TreeSize::Result second =
        TreeSize::measure(QFile::encodeName(tree.root + "/b/same"), nullptr, &seen);
    EXPECT_EQ(second.diskBytes, 0u);
    EXPECT_EQ(second.bytes, quint64(DiskUsageTree::kLinkedSize));
    // Records merged later tell what was counted twice.
    TreeSize::LinkedFiles other;
    // A fresh record knows nothing of the first folder, so this measurement counts the file in
    // full again.
    TreeSize::measure(QFile::encodeName(tree.root + "/b"), nullptr, &other);
    // Merging returns the disk bytes that both records had counted, which is the amount to take
    // off a sum of the two measurements.
    EXPECT_EQ(seen.absorb(other), blocks);
}

} // namespace

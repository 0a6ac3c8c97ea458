// The size tree scan: order rule, live growth, progress, pause and stop, against real fixture trees.

#include "tests/support/DiskUsageTree.h"
#include "tests/support/TestEnv.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/Progress.h"
#include "tools/largefiles/RootNodeArr.h"
#include "tools/largefiles/TreemapLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr quint64 GB = 1'000'000'000;

// A file of the given logical size without writing its bytes.
void sparseFile(const QString& path, quint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate extends the empty file to the wanted size, and the gap takes no data blocks where
    // the file system supports sparse files. That is what lets the tests use files of several GB.
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

QStringList names(const FileNode* folder)
{
    QStringList list;
    for (int i = 0; i < folder->childCount(); ++i)
        list << folder->child(i)->name();
    return list;
}

// Starts scanning as soon as it is constructed. The thread count and the hook are set before the
// start call, because workers may need them from their first entry on. tree is declared before
// scan and so is destroyed after it, which keeps the tree alive for as long as something may write
// into it.
struct Scan {
    RootNodeArr tree;
    EumeRoot scan;
    explicit Scan(const QString& path, int threads = 0, NodeTreeOperator::EntryHook hook = {})
    {
        scan.setThreadCount(threads);
        scan.setEntryHook(std::move(hook));
        scan.eumeAllRootFileNodeWithRootArr(&tree, path);
    }
    void finish() { scan.waitForFinished(); }
};

// Every level ordered largest first (in the measure the tree is ordered by), every folder the sum
// of its children in measure, rows consistent.
void expectConsistent(const FileNode* folder, SizeMeasure measure = SizeMeasure::Logical)
{
    quint64 sum = 0;
    for (int i = 0; i < folder->childCount(); ++i) {
        const FileNode* child = folder->child(i);
        EXPECT_EQ(child->row(), i);
        EXPECT_EQ(child->parentNode(), folder);
        // The order is checked in the measure the tree uses at present, while the sums use the
        // measure passed in. Disk totals can therefore be checked on a tree that is ordered by
        // logical size.
        if (i > 0) {
            EXPECT_GE(folder->child(i - 1)->measuredSize(), child->measuredSize());
        }
        sum += child->size(measure);
        expectConsistent(child, measure);
    }
    // Files and links have no children, so their sum of 0 says nothing; only folders are compared.
    if (folder->isDirectory()) {
        EXPECT_EQ(folder->size(measure), sum) << folder->path().toStdString();
    }
}

class ScanTest : public ::testing::Test {
protected:
    // The pause flag sits in a shared Progress object and outlives a single scan. The stop test
    // leaves it set, which would hold up the scans of later tests if it were not cleared here.
    void TearDown() override { Progress::shareInit().setIsScanPause(false); }
    QTemporaryDir m_dir;
};

TEST_F(ScanTest, TopLevelIsOrderedLargestFirst)
{
    const QString root = m_dir.path();
    sparseFile(root + "/small.bin", 2'000'000);
    sparseFile(root + "/big.iso", 5 * GB);
    sparseFile(root + "/folder/a", 1 * GB);
    sparseFile(root + "/folder/sub/b", 2 * GB);
    Scan s(root);
    s.finish();
    // folder adds up to 1 + 2 GB and so lies between big.iso with 5 GB and small.bin with 2 MB.
    // Inside it, sub comes before a for the same reason.
    EXPECT_EQ(names(s.tree.root()), (QStringList{"big.iso", "folder", "small.bin"}));
    EXPECT_EQ(s.tree.at(1)->size(), 3 * GB);
    EXPECT_TRUE(s.tree.at(1)->isDirectory());
    EXPECT_EQ(s.tree.root()->size(), 5 * GB + 3 * GB + 2'000'000);
    EXPECT_EQ(s.scan.getProgress(), 100.0f);
    EXPECT_EQ(s.tree.at(1)->child(0)->path(), root + "/folder/sub");
    EXPECT_EQ(s.tree.at(1)->child(0)->father(), s.tree.at(1));
    // At the top level father() is null, although parentNode() gives the root node there, as
    // expectConsistent checks.
    EXPECT_EQ(s.tree.at(1)->father(), nullptr);
    expectConsistent(s.tree.root());
}

TEST(FileNodeOrder, EqualSizesPutTheLaterInsertedFileFirstAndGrownFoldersLast)
{
    FileNode* root = FileNode::createRoot("/x");
    FileNode* folder = FileNode::create(QByteArray("f"), true, 0);
    root->insertChild(folder);
    auto file = [](const char* name, quint32 order, quint64 size) {
        FileNode* n = FileNode::create(QByteArray(name), false, order);
        n->setSize(size);
        return n;
    };
    folder->insertChild(file("first", 0, 10));
    FileNode* grown = FileNode::create(QByteArray("grown"), true, 1);
    folder->insertChild(grown);
    grown->growTo(10); // a folder reaching the size of an earlier file goes after it
    folder->insertChild(file("second", 2, 10));
    FileNode* more[] = {file("third", 3, 10), file("big", 4, 11), file("empty", 5, 0)};
    folder->insertChildren(more, 3);
    // The list develops as first; first, grown; second, first, grown. The batch then puts big with
    // 11 bytes in front, third ahead of the equal second, and empty at the end.
    EXPECT_EQ(names(folder), (QStringList{"big", "third", "second", "first", "grown", "empty"}));
    for (int i = 0; i < folder->childCount(); ++i)
        EXPECT_EQ(folder->child(i)->row(), i);
    // This one call is the test's whole clean-up: the nodes inserted below root belong to the tree
    // and are not freed one by one.
    FileNode::destroy(root);
}

TEST(FileNodeTree, ATreeOfAnyDepthIsFreedWithoutExhaustingTheStack)
{
    RootNodeArr tree;
    tree.reset("/deep");
    FileNode* folder = tree.root();
    // Each level adds a folder and a file, which makes 2 * 300,000 nodes. Freeing them with one
    // nested call per level would need a stack 300,000 calls deep.
    for (int level = 0; level < 300'000; ++level) {
        FileNode* next = FileNode::create(QByteArray("d"), true);
        folder->appendChild(next);
        next->appendChild(FileNode::create(QByteArray("f"), false));
        folder = next;
    }
    tree.reset(); // frees the 600,000 nodes
    EXPECT_TRUE(tree.isEmpty());
}

TEST_F(ScanTest, EqualFilesFollowTheListingOrderReversed)
{
    const QString root = m_dir.path();
    TestEnv::writeSizedFile(root + "/one", 100);
    TestEnv::writeSizedFile(root + "/two", 100);
    QStringList listing;
    // The order of a directory listing is up to the file system, so it is read here instead of
    // assumed. Both files have 100 bytes and the later one inserted goes first, which turns the
    // listing around.
    for (const auto& e : std::filesystem::directory_iterator(QFile::encodeName(root).toStdString()))
        listing << QString::fromStdString(e.path().filename().string());
    Scan s(root);
    s.finish();
    EXPECT_EQ(names(s.tree.root()), (QStringList{listing[1], listing[0]}));
}

TEST_F(ScanTest, LinksCountWithTheirOwnSizeAndAreNotFollowed)
{
    const QString root = m_dir.path() + "/tree";
    // Following a link could not go unnoticed: two of them would bring in 4 GB, and loop leads
    // back to the scanned folder itself.
    sparseFile(m_dir.path() + "/outside/huge", 4 * GB);
    TestEnv::writeSizedFile(root + "/plain", 10);
    ASSERT_TRUE(TestEnv::symlink(m_dir.path() + "/outside/huge", root + "/fileLink"));
    ASSERT_TRUE(TestEnv::symlink(m_dir.path() + "/outside", root + "/dirLink"));
    ASSERT_TRUE(TestEnv::symlink(root, root + "/loop"));
    Scan s(root);
    s.finish();
    ASSERT_EQ(s.tree.count(), 4);
    for (int i = 0; i < s.tree.count(); ++i) {
        const FileNode* n = s.tree.at(i);
        EXPECT_FALSE(n->isDirectory()) << n->name().toStdString();
        EXPECT_FALSE(n->hasChildren());
        struct stat st;
        // lstat describes the link itself; stat would return the 4 GB of the target for fileLink.
        ASSERT_EQ(lstat(n->pathBytes().constData(), &st), 0);
        EXPECT_EQ(n->size(), quint64(st.st_size));
    }
    EXPECT_LT(s.tree.root()->size(), 1000u);
}

TEST_F(ScanTest, OddNamesAreKeptByteForByte)
{
    // Two bytes that never occur in UTF-8, a space and a newline, all legal in a file name. The
    // comparisons below use the byte forms, because decoding to a QString may replace the invalid
    // bytes.
    const QByteArray name = "\xff\xfe odd\n";
    const QByteArray dir = QFile::encodeName(m_dir.path());
    const int fd = ::open((dir + "/" + name).constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);
    ::close(fd);
    Scan s(m_dir.path());
    s.finish();
    ASSERT_EQ(s.tree.count(), 1);
    EXPECT_EQ(s.tree.at(0)->nameBytes(), name);
    EXPECT_EQ(s.tree.at(0)->pathBytes(), dir + "/" + name);
    EXPECT_EQ(s.tree.at(0)->size(), 3u);
    ::unlink((dir + "/" + name).constData()); // QTemporaryDir cannot remove a name that is not UTF-8
}

TEST_F(ScanTest, AnUnreadableFolderContributesNothing)
{
    // The super-user reads every folder: there the folder counts in full (the command-line test
    // runs the same case as an unprivileged user).
    const bool root = ::geteuid() == 0;
    TestEnv::writeSizedFile(m_dir.path() + "/locked/secret", 500);
    TestEnv::writeSizedFile(m_dir.path() + "/open/file", 7);
    ::chmod(QFile::encodeName(m_dir.path() + "/locked").constData(), 0);
    Scan s(m_dir.path());
    // The scan has to be over before the mode is restored, or a late worker could still read the
    // folder.
    s.finish();
    ::chmod(QFile::encodeName(m_dir.path() + "/locked").constData(), 0755);
    // The unreadable folder is still listed, but with 0 bytes, so it falls behind open with its 7.
    // For the super-user it holds 500 and comes first.
    EXPECT_EQ(names(s.tree.root()), (root ? QStringList{"locked", "open"} : QStringList{"open", "locked"}));
    EXPECT_EQ(s.tree.at(root ? 0 : 1)->size(), root ? 500u : 0u);
    EXPECT_EQ(s.scan.getProgress(), 100.0f);
}

TEST_F(ScanTest, AnEmptyFolderOrAMissingPathGivesNothing)
{
    QDir().mkpath(m_dir.path() + "/empty");
    for (const QString& path : {m_dir.path() + "/empty", m_dir.path() + "/missing"}) {
        Scan s(path);
        s.finish();
        EXPECT_TRUE(s.tree.isEmpty());
        // Without direct entries there is nothing to measure progress against, so a finished scan
        // stays at 0 here instead of reaching 100.
        EXPECT_EQ(s.scan.allFileCount(), 0);
        EXPECT_EQ(s.scan.getProgress(), 0.0f);
    }
}

TEST_F(ScanTest, ProgressStepsOncePerDirectEntryAfterItsWholeSubtree)
{
    const QString root = m_dir.path();
    for (const char* top : {"a", "b", "c"})
        for (int i = 0; i < 30; ++i)
            TestEnv::writeSizedFile(QStringLiteral("%1/%2/d%3/f").arg(root, top).arg(i), 10);
    TestEnv::writeSizedFile(root + "/file", 5);
    // Each of a, b and c holds 30 subfolders with one file of 10 bytes: 30 * 10 = 300.
    const quint64 folderSize = 300;
    Scan s(root);
    QList<float> seen;
    QObject::connect(&s.scan, &EumeRoot::treeChanged, [&] {
        seen << s.scan.getProgress();
        int complete = 0;
        // A file is complete as soon as it is listed, a folder only once it has grown to its full
        // 300 bytes. The progress count may lag behind this number but never run ahead of it.
        for (int i = 0; i < s.tree.count(); ++i)
            complete += !s.tree.at(i)->isDirectory() || s.tree.at(i)->size() == folderSize;
        EXPECT_LE(s.scan.eumeFileCount(), complete);
    });
    s.finish();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100.0f);
    for (qsizetype i = 0; i < seen.size(); ++i) {
        // Four direct entries make steps of 25. Several entries can finish between two signals, so
        // a step may be skipped; the test asks only for these values and for no step back.
        EXPECT_TRUE(QList<float>({0, 25, 50, 75, 100}).contains(seen[i])) << seen[i];
        if (i > 0) {
            EXPECT_GE(seen[i], seen[i - 1]);
        }
    }
    EXPECT_EQ(s.scan.allFileCount(), 4);
}

TEST_F(ScanTest, PauseHoldsTheWalkAndResumeFinishesIt)
{
    TestEnv::writeSizedFile(m_dir.path() + "/a/b/c", 10);
    TestEnv::writeSizedFile(m_dir.path() + "/d", 20);
    // Set before the scan starts, so that the walk meets the pause at its very first entry.
    Progress::shareInit().setIsScanPause(true);
    // Past the first entry's hook the walk can only go on through the pause.
    auto reached = std::make_shared<QSemaphore>();
    // The hook holds its own share of the semaphore, which therefore lives as long as the hook
    // does, whichever thread calls it.
    Scan s(m_dir.path(), 0, [reached](const QByteArray&) { reached->release(); });
    ASSERT_TRUE(reached->tryAcquire(1, 20000));
    QCoreApplication::processEvents();
    // Brings in whatever might be waiting to be applied, so that an empty tree means nothing got
    // past the pause, not merely that it was not shown yet.
    s.scan.applyPendingChanges();
    EXPECT_TRUE(s.tree.isEmpty());
    EXPECT_FALSE(s.scan.isFinished());
    // Despite its name this call changes something: it lifts the pause, and only then can finish
    // return.
    Progress::shareInit().isContinue();
    s.finish();
    EXPECT_EQ(s.tree.root()->size(), 30u);
    EXPECT_EQ(s.scan.getProgress(), 100.0f);
}

TEST_F(ScanTest, AnEntryThatVanishesDuringTheScanStillCompletesIt)
{
    // The walk's own hook takes the entry away just before the walk looks at it.
    struct Case {
        // The entry name the hook waits for, which also names the folder of the case. path is
        // relative to that folder and differs from name only for the nested inner.
        const char* name;
        const char* path;
    };
    for (const Case& c : {Case{"gone.bin", "gone.bin"}, Case{"gonedir", "gonedir"}, Case{"link", "link"},
                          Case{"inner", "keep/inner"}}) {
        const QString root = m_dir.path() + "/" + c.name;
        TestEnv::writeSizedFile(root + "/a", 10);
        TestEnv::writeSizedFile(root + "/gone.bin", 20);
        TestEnv::writeSizedFile(root + "/gonedir/x", 30);
        TestEnv::writeSizedFile(root + "/keep/inner", 40);
        TestEnv::symlink(root + "/a", root + "/link");
        const QByteArray name = c.name;
        const std::string path = (root + "/" + c.path).toStdString();
        // The hook is given bare entry names, so it compares by name and deletes by full path. It
        // captures copies because the two workers call it from their own threads. For a link,
        // remove_all deletes the link and leaves its target a alone.
        Scan s(root, 2, [name, path](const QByteArray& entry) {
            if (entry == name)
                std::filesystem::remove_all(path);
        });
        s.finish();
        EXPECT_EQ(s.scan.getProgress(), 100.0f) << c.name;
        EXPECT_FALSE(s.scan.isStopScan());
        expectConsistent(s.tree.root());
        const FileNode* keep = nullptr;
        for (int i = 0; i < s.tree.count(); ++i) {
            EXPECT_NE(s.tree.at(i)->name(), c.name);
            if (s.tree.at(i)->name() == "keep")
                keep = s.tree.at(i);
        }
        ASSERT_TRUE(keep);
        // When inner vanishes, keep stays in the list as an empty folder; in the other cases it
        // still has its one file.
        EXPECT_EQ(keep->childCount(), c.name == QByteArray("inner") ? 0 : 1);
    }
}

TEST_F(ScanTest, StopKeepsWhatWasScannedAndStaysBelowHundred)
{
    TestEnv::writeSizedFile(m_dir.path() + "/a/b", 10);
    TestEnv::writeSizedFile(m_dir.path() + "/c", 20);
    // With the pause set beforehand, no entry can slip through before the stop. Nobody lifts the
    // pause before finish, so the stop itself has to free the held workers or the wait would not
    // end.
    Progress::shareInit().setIsScanPause(true);
    Scan s(m_dir.path());
    s.scan.stopScan(); // the workers are held before their first entry
    s.finish();
    EXPECT_TRUE(s.scan.isStopScan());
    EXPECT_LT(s.scan.getProgress(), 100.0f);
    EXPECT_TRUE(s.tree.isEmpty());
}

// A tree as a reference walk sees it: path -> size (folders: everything below them).
std::map<std::string, quint64> referenceSizes(const std::string& root)
{
    namespace fs = std::filesystem;
    std::map<std::string, quint64> sizes;
    std::function<quint64(const fs::path&)> walk = [&](const fs::path& dir) {
        quint64 total = 0;
        for (const auto& e : fs::directory_iterator(dir)) {
            quint64 size = 0;
            // is_directory follows links, so without the second condition a link to a folder would
            // be walked as a folder. A link gets the length of its target text instead, which
            // matches what the scan takes from lstat.
            if (e.is_directory() && !e.is_symlink())
                size = walk(e.path());
            else
                size = e.is_symlink() ? fs::read_symlink(e.path()).string().size() : e.file_size();
            sizes[e.path().string()] = size;
            total += size;
        }
        return total;
    };
    sizes[root] = walk(root);
    return sizes;
}

// Fills two views of the same tree: out maps path to size and can be compared with the reference
// walk, while shape lists the nodes in tree order, each parent before its children. Trees with
// equal maps can still differ in shape. The top folder is not included, so the caller adds it.
void collect(const FileNode* folder, std::map<std::string, quint64>& out, QStringList& shape)
{
    for (int i = 0; i < folder->childCount(); ++i) {
        const FileNode* n = folder->child(i);
        out[n->pathBytes().toStdString()] = n->size();
        shape << n->path() + QLatin1Char(' ') + QString::number(n->size());
        collect(n, out, shape);
    }
}

TEST_F(ScanTest, ABigTreeMatchesAPlainRecursiveWalkWithAnyNumberOfThreads)
{
    const QString root = m_dir.path() + "/big";
    int n = 0;
    // Folders down to depth 3 give 1 + 4 + 16 + 64 = 85, each with eight files and an empty
    // folder. The sizes follow a fixed formula, so every run builds the same tree, and same1 and
    // same2 put a tie into each folder, where a thread-dependent order would show.
    std::function<void(const QString&, int)> make = [&](const QString& dir, int depth) {
        for (int i = 0; i < 6; ++i)
            TestEnv::writeSizedFile(QStringLiteral("%1/f%2").arg(dir).arg(i), (n++ * 37) % 500);
        TestEnv::writeSizedFile(dir + "/same1", 64);
        TestEnv::writeSizedFile(dir + "/same2", 64);
        QDir().mkpath(dir + "/emptyDir");
        if (depth < 3)
            for (int i = 0; i < 4; ++i)
                make(QStringLiteral("%1/d%2").arg(dir).arg(i), depth + 1);
    };
    make(root, 0);
    TestEnv::symlink(root + "/d0", root + "/d1/link");
    const std::map<std::string, quint64> expected = referenceSizes(QFile::encodeName(root).toStdString());

    QStringList shapes[3];
    int run = 0;
    // Here 0 is the test's own mark for scanHere and is not passed to setThreadCount.
    for (int threads : {1, 4, 0}) {
        RootNodeArr tree;
        EumeRoot scan;
        if (threads == 0) { // on the calling thread
            scan.scanHere(&tree, QFile::encodeName(root));
        } else {
            scan.setThreadCount(threads);
            scan.eumeAllRootFileNodeWithRootArr(&tree, root);
            scan.waitForFinished();
        }
        EXPECT_EQ(scan.getProgress(), 100.0f);
        std::map<std::string, quint64> got;
        got[QFile::encodeName(root).toStdString()] = tree.root()->size();
        collect(tree.root(), got, shapes[run++]);
        EXPECT_EQ(got, expected) << threads << " threads";
        expectConsistent(tree.root());
    }
    EXPECT_EQ(shapes[0], shapes[1]) << "the same tree, in the same order, whatever the threads";
    EXPECT_EQ(shapes[0], shapes[2]);
}

TEST_F(ScanTest, AFileCanBeScannedOnItsOwn)
{
    const QString file = TestEnv::writeSizedFile(m_dir.path() + "/only.txt", 42);
    Scan s(file);
    s.finish();
    // The path given is a file, so the list holds that file as its only node, and its path is the
    // given one without the name added a second time.
    ASSERT_EQ(s.tree.count(), 1);
    EXPECT_EQ(s.tree.at(0)->path(), file);
    EXPECT_EQ(s.tree.at(0)->size(), 42u);
}

// Sparse files, small-file slack and one file under two names: the disk usage counts allocated
// blocks and the linked file once, whatever the number of walkers; each measure orders the tree and
// sizes the map, and a scan made in the disk measure builds the same tree as a re-ordered one.
TEST(ScanDiskUsage, TotalsOrderAndMapFollowTheMeasure)
{
    QTemporaryDir dir;
    const DiskUsageTree fixture(dir.path());
    if (!fixture.isMeaningful())
        GTEST_SKIP() << "the temporary folder's file system allocates no sparse files";
    const quint64 linkedBlocks = TestEnv::diskBytes(fixture.linked);
    for (int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        Scan s(dir.path(), threads);
        s.finish();
        const FileNode* root = s.tree.root();
        EXPECT_EQ(root->size(), fixture.logicalBytes());
        EXPECT_EQ(root->diskSize(), fixture.diskBytes());
        expectConsistent(root);
        expectConsistent(root, SizeMeasure::Disk);
        const QStringList byLogical = names(root);
        EXPECT_EQ(byLogical.first(), "sparse.img");
        // Whichever folder the walk reached first holds the linked file's blocks.
        quint64 linkedFolders = 0;
        for (int i = 0; i < root->childCount(); ++i)
            if (root->child(i)->isDirectory()) {
                // By logical size the linked file counts in full in both folders. On disk its
                // blocks are counted once, so one folder has them, the other has none, and the sum
                // is linkedBlocks instead of twice that.
                EXPECT_EQ(root->child(i)->size(), quint64(DiskUsageTree::kLinkedSize));
                linkedFolders += root->child(i)->diskSize();
            }
        EXPECT_EQ(linkedFolders, linkedBlocks);
        EXPECT_EQ(Treemap::layout(*root, QRectF(0, 0, 400, 300)).first().node->name(), "sparse.img");

        s.tree.setMeasure(SizeMeasure::Disk);
        expectConsistent(root, SizeMeasure::Disk);
        const QStringList byDisk = names(root);
        // Logically the sparse file is the largest item, but it occupies few blocks, so it loses
        // first place to the folder that holds the linked file.
        EXPECT_NE(byDisk.first(), "sparse.img");
        EXPECT_EQ(root->child(0)->diskSize(), linkedBlocks);
        EXPECT_EQ(root->child(0)->measuredSize(), linkedBlocks);
        const QList<Treemap::Cell> map = Treemap::layout(*root, QRectF(0, 0, 400, 300));
        EXPECT_EQ(map.first().node, root->child(0));
        EXPECT_EQ(map.first().bytes, linkedBlocks);

        // Only a single walker is compared with scanHere. With four, either folder may be first to
        // reach the linked file, and the order by disk size changes with it.
        if (threads == 1) {
            RootNodeArr direct;
            // Set before the scan, so that the nodes are put into disk order as they arrive and
            // not re-sorted afterwards.
            direct.setMeasure(SizeMeasure::Disk);
            EumeRoot scan;
            scan.scanHere(&direct, QFile::encodeName(dir.path()));
            EXPECT_EQ(names(direct.root()), byDisk);
            EXPECT_EQ(direct.root()->diskSize(), fixture.diskBytes());
        }
        // Going back must restore the first order exactly, so changing the measure loses nothing.
        s.tree.setMeasure(SizeMeasure::Logical);
        EXPECT_EQ(names(root), byLogical);
    }
}

} // namespace

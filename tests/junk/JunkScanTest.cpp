// The junk scan on a macOS system root: categories, selection, overlap-free items, stop and the
// callbacks.

#include "common/CommUti.h"
#include "base/Log.h"
#include "platform/macos/MacJunkLocations.h"
#include "platform/macos/MacPlatform.h"
#include "tests/junk/MacJunkFixture.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/junk/FastCleanScanFile.h"
#include "tools/junk/ScanClaims.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Scans a macOS folder tree in a temporary folder, inside the test process, and compares the
// category nodes with what the fixture recorded or the test wrote. Before each test the macOS
// platform is installed on that folder with a fake workspace; the test then adds files, calls
// beginScan and walks the returned nodes. The installed platform is shared by the whole process,
// so a test that replaces its location table does so after SetUp and before the scan. The titles
// here are indexed by category number, and the order is part of what is checked.
const QStringList kTitles{"系统垃圾", "应用程序垃圾", "电子邮件附件", "废纸篓", "Xcode垃圾文件"};

// Installs the macOS flavour on root, with a fake list of running applications.
fake::Workspace* installMac(const QString& root)
{
    qputenv("USER", MacJunkFixture::kUser);
    auto platform = platform::makeMacPlatform(root);
    auto workspace = std::make_unique<fake::Workspace>();
    // The plain pointer is taken before the move, because the unique_ptr is empty afterwards. The
    // platform owns the workspace, so the pointer must not be deleted or used once that platform
    // is gone.
    fake::Workspace* w = workspace.get();
    platform->setWorkspace(std::move(workspace));
    platform::Platform::install(std::move(platform));
    return w;
}

// Maps path to data size. Two items with the same path would collapse into one entry, so this
// comparison alone does not rule out duplicates; the overlap test does that.
QMap<QString, quint64> itemsOf(const TCTreeNode& category)
{
    QMap<QString, quint64> items;
    for (const TCTreeNodePtr& item : category.detailChildren)
        items.insert(item->path, item->byte);
    return items;
}

// Every entry below root with its type, size and modification time: what a scan must not change.
QStringList snapshot(const QString& root)
{
    QStringList out;
    // Hidden brings in dot files and System brings in broken links, which the iterator would
    // otherwise leave out. Links to folders are not entered, because FollowSymlinks is not set.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // size() would report the target of a link, so a link is written with -1 instead. A plain
        // file of 100 bytes gives its path, then 100, then its time in milliseconds.
        out << it.filePath() + QLatin1Char(' ') + QString::number(fi.isSymLink() ? -1 : fi.size()) +
                   QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch());
    }
    // Folder order is not fixed, so two snapshots can be compared only after sorting.
    out.sort();
    return out;
}

// Gives each test its own root folder, removed again when the fixture object is destroyed, and a
// fresh platform with one application listed as running.
class JunkScanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        workspace = installMac(m_dir.path());
        workspace->apps.append({QStringLiteral("com.running.app"), QStringLiteral("Running"), 42, QString()});
    }

    QTemporaryDir m_dir;
    // Borrowed from the installed platform, which owns it.
    fake::Workspace* workspace = nullptr;
};

// The folder tree is recorded before the scan and compared at the end, which shows that scanning
// alone removes, resizes or touches nothing.
TEST_F(JunkScanTest, FiveCategoriesInOrderWithTheirItemsEachCountedOnce)
{
    const MacJunkFixture fixture(m_dir.path());
    const QStringList before = snapshot(m_dir.path());
    FastCleanScanFile scanner;
    const QList<TCTreeNodePtr> result = scanner.beginScan();

    ASSERT_EQ(result.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const TCTreeNode& c = *result[i];
        EXPECT_EQ(c.title, kTitles[i]);
        EXPECT_EQ(c.subTitle, FastCleanScanFile::subName()[i]);
        EXPECT_EQ(c.image, FastCleanScanFile::getIcon()[i]);
        EXPECT_EQ(itemsOf(c), fixture.expected[i]);
        quint64 total = 0;
        for (const TCTreeNodePtr& item : c.detailChildren) {
            total += item->byte;
            EXPECT_EQ(item->selectState, i <= 2 ? 1 : 0) << item->path.toStdString();
            EXPECT_EQ(item->size, CommUti::convertVolSpace(item->byte));
            EXPECT_EQ(item->title, item->path.section(QLatin1Char('/'), -1));
        }
        EXPECT_EQ(c.byte, total);
        EXPECT_EQ(c.size, CommUti::convertVolSpace(total));
        // children repeats the item paths in the same order as detailChildren; the callback test
        // below relies on this.
        QStringList paths;
        for (const TCTreeNodePtr& item : c.detailChildren)
            paths << item->path;
        EXPECT_EQ(c.children, paths);
    }
    // The name that is not UTF-8 keeps its exact bytes.
    bool found = false;
    // nativePath is compared as raw bytes, so this check does not depend on how the name was
    // decoded for path.
    for (const TCTreeNodePtr& item : result[1]->detailChildren)
        found |= item->nativePath == fixture.nonUtf8ItemBytes;
    EXPECT_TRUE(found);
    EXPECT_EQ(snapshot(m_dir.path()), before);
}

// The disk usage of items: allocated blocks (a sparse image takes little, a small log a whole
// block), and a file with two names in two categories counted once in the scan, with the item found
// first; the data size counts every name.
TEST_F(JunkScanTest, DiskUsageCountsBlocksAndAFileWithTwoNamesOnce)
{
    const MacJunkFixture fixture(m_dir.path());
    // The image claims 1 << 30 = 1073741824 bytes but has hardly any blocks, so the two measures
    // lie far apart.
    const QString image =
        TestEnv::writeSparseFile(fixture.home + "/Library/Caches/disk.img", qint64(1) << 30, {0});
    const QString blob = fixture.home + "/Library/Caches/com.example.app/blob";
    ASSERT_TRUE(TestEnv::hardLink(blob, fixture.home + "/Library/Logs/blob-link"));
    // A file system that fills in the holes would allocate the whole gigabyte, so with 1 MiB or
    // more in use the test is skipped rather than failed.
    if (TestEnv::diskBytes(image) >= (quint64(1) << 20))
        GTEST_SKIP() << "the temporary folder's file system allocates no sparse files";
    FastCleanScanFile scanner;
    const QList<TCTreeNodePtr> result = scanner.beginScan();
    ASSERT_EQ(result.size(), 5);
    // A missing item is recorded as a failure and an empty node is returned, so the callers can go
    // on reading its fields without meeting a null pointer.
    auto item = [&](int category, const QString& path) -> TCTreeNodePtr {
        for (const TCTreeNodePtr& i : result[category]->detailChildren)
            if (i->path == path)
                return i;
        ADD_FAILURE() << path.toStdString();
        return std::make_shared<TCTreeNode>();
    };
    const quint64 blobBlocks = TestEnv::diskBytes(blob);
    // blob and blob-link are two names for one 1000-byte file. Both items show 1000 data bytes,
    // but the blocks go to blob-link in category 0, and com.example.app in category 1 gets 0
    // because its only blocks are already counted.
    struct Case {
        int category;
        QString path;
        quint64 bytes, diskBytes;
    } cases[] = {
        {1, image, quint64(1) << 30, TestEnv::diskBytes(image)},
        {0, fixture.home + "/Library/Logs/app.log", 100,
         TestEnv::diskBytes(fixture.home + "/Library/Logs/app.log")},
        {0, fixture.home + "/Library/Logs/blob-link", 1000, blobBlocks}, // category 0 is scanned first
        {1, fixture.home + "/Library/Caches/com.example.app", 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TCTreeNodePtr i = item(c.category, c.path);
        EXPECT_EQ(i->byte, c.bytes);
        EXPECT_EQ(i->diskByte, c.diskBytes);
        EXPECT_EQ(i->size, CommUti::convertVolSpace(c.bytes)) << "the scan writes the data size";
    }
    // The scan leaves data sizes in the texts, so Disk goes first to force a change, and Logical
    // then shows that the same nodes can be switched back without a new scan.
    for (const SizeMeasure measure : {SizeMeasure::Disk, SizeMeasure::Logical}) {
        FastCleanScanFile::showSizes(result, measure);
        for (const TCTreeNodePtr& c : result) {
            quint64 total = 0;
            for (const TCTreeNodePtr& i : c->detailChildren) {
                EXPECT_EQ(i->size, CommUti::convertVolSpace(i->bytes(measure)));
                total += i->bytes(measure);
            }
            EXPECT_EQ(c->bytes(measure), total);
            EXPECT_EQ(c->size, CommUti::convertVolSpace(total));
        }
    }
}

TEST_F(JunkScanTest, NoItemEqualsOrLiesInsideAnother)
{
    const MacJunkFixture fixture(m_dir.path());
    QList<QByteArray> all;
    // The scanner is a temporary, but the returned list holds shared pointers, so the nodes stay
    // valid throughout the loop.
    for (const TCTreeNodePtr& c : FastCleanScanFile().beginScan())
        for (const TCTreeNodePtr& item : c->detailChildren)
            all << ScanClaims::normalized(item->nativePath);
    for (const QByteArray& a : all)
        for (const QByteArray& b : all)
            EXPECT_FALSE(&a != &b && (a == b || b.startsWith(a + '/')))
                << a.constData() << " / " << b.constData();
}

TEST_F(JunkScanTest, MissingOrBrokenLocationsGiveEmptyCategoriesSilently)
{
    // A dangling link and a link loop where two folder locations should be.
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/Users/tester/Library"));
    TestEnv::symlink(m_dir.path() + "/nowhere", m_dir.path() + "/Users/tester/.Trash");
    // This link points to itself, so following it can never reach a folder.
    TestEnv::symlink(m_dir.path() + "/Users/tester/Library/Caches",
                     m_dir.path() + "/Users/tester/Library/Caches");
    // The capture has to exist before the scan starts, or lines logged during the scan would be
    // missed.
    Log::Capture log;
    const QList<TCTreeNodePtr> result = FastCleanScanFile().beginScan();
    ASSERT_EQ(result.size(), 5);
    for (const TCTreeNodePtr& c : result) {
        EXPECT_TRUE(c->detailChildren.isEmpty()) << c->title.toStdString();
        EXPECT_EQ(c->size, QStringLiteral("0.00 KB"));
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
}

// Each sandbox container's caches are the application's to arrange: a link there is an item only
// as the link itself, and nothing is listed through a linked container or Caches folder.
TEST_F(JunkScanTest, ALinkInAContainersCachesIsAnItemOnlyAsTheLinkItself)
{
    const QString documents = m_dir.path() + "/Documents";
    TestEnv::writeSizedFile(documents + "/secret-document.txt", 100);
    // This path mirrors the inside of a container. A scan that followed com.c to Documents would
    // find secret-cache here and give itself away.
    TestEnv::writeSizedFile(documents + "/Data/Library/Caches/secret-cache/x", 100);
    const QString containers = m_dir.path() + "/Users/tester/Library/Containers";
    const QString caches = containers + "/com.a/Data/Library/Caches";
    TestEnv::writeSizedFile(caches + "/real/blob", 7);
    // The three links sit at different depths: an entry of Caches, the Caches folder itself, and
    // the whole container. Only the first may show up as an item.
    ASSERT_TRUE(TestEnv::symlink(documents, caches + "/linked"));
    ASSERT_TRUE(TestEnv::symlink(documents, containers + "/com.b/Data/Library/Caches"));
    ASSERT_TRUE(TestEnv::symlink(documents, containers + "/com.c"));

    const QList<TCTreeNodePtr> result = FastCleanScanFile().beginScan();
    ASSERT_EQ(result.size(), 5);
    // The size of a symbolic link is the byte length of its target path; a link to
    // /tmp/a/Documents has 16 bytes.
    const quint64 linkSize = quint64(QFile::encodeName(documents).size());
    EXPECT_EQ(itemsOf(*result[1]),
              (QMap<QString, quint64>{{caches + "/real/blob", 7}, {caches + "/linked", linkSize}}));
}

// Stands in for the platform's table and asks the scanner to stop as soon as category 1 is done.
class StopAfterCategory1 : public platform::JunkLocations {
public:
    // Takes ownership of the real table but only borrows the scanner, which must outlive every
    // folderPath call.
    StopAfterCategory1(std::unique_ptr<platform::JunkLocations> real, FastCleanScanFile* scanner)
        : m_real(std::move(real)), m_scanner(scanner)
    {
    }
    // The scanner asks for category 2 once category 1 is finished, so the stop falls exactly
    // between them. The real locations are still handed over, so an empty category 2 is due to the
    // stop and not to missing places.
    void folderPath(int index, QList<platform::JunkLocation>& array) const override
    {
        if (index == 2)
            m_scanner->setBeStop(true);
        m_real->folderPath(index, array);
    }

private:
    std::unique_ptr<platform::JunkLocations> m_real;
    FastCleanScanFile* m_scanner;
};

TEST_F(JunkScanTest, StopLetsTheCurrentCategoryFinishAndEmptiesTheRest)
{
    const MacJunkFixture fixture(m_dir.path());
    FastCleanScanFile scanner;
    scanner.setBeStop(true); // a stale request: a new scan starts afresh
    platform::current().setJunkLocations(
        std::make_unique<StopAfterCategory1>(std::make_unique<platform::MacJunkLocations>(), &scanner));
    QList<int> progress;
    QObject delegate;
    scanner.setDelegate(&delegate);
    scanner.progressSEL = [&](int i) {
        progress << i;
    };

    const QList<TCTreeNodePtr> result = scanner.beginScan();
    ASSERT_EQ(result.size(), 5);
    EXPECT_EQ(itemsOf(*result[0]), fixture.expected[0]);
    EXPECT_EQ(itemsOf(*result[1]), fixture.expected[1]);
    // Categories cut off by the stop still keep their place and title, so callers can rely on five
    // entries.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(result[i]->title, kTitles[i]);
        EXPECT_TRUE(result[i]->detailChildren.isEmpty());
        EXPECT_EQ(result[i]->size, QStringLiteral("0.00 KB"));
    }
    // Calls queued for the delegate run only when its thread handles events, and this thread was
    // busy in beginScan until now. Progress is expected for the emptied categories as well.
    QCoreApplication::processEvents();
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3, 4}));
}

TEST_F(JunkScanTest, CallbacksArriveOnTheDelegatesThreadInScanOrder)
{
    const MacJunkFixture fixture(m_dir.path());
    FastCleanScanFile scanner;
    QObject delegate;
    QStringList calls;
    // Plain flags are enough as long as the callbacks run on this thread; offThread records
    // whether one ever did not.
    bool offThread = false;
    bool done = false;
    scanner.setDelegate(&delegate);
    scanner.pathSEL = [&](const QString& path) {
        offThread |= QThread::currentThread() != delegate.thread();
        calls << path;
    };
    scanner.progressSEL = [&](int i) {
        offThread |= QThread::currentThread() != delegate.thread();
        calls << QString::number(i);
        done = i == 4;
    };

    QList<TCTreeNodePtr> result;
    std::thread worker([&] { result = scanner.beginScan(); });
    QDeadlineTimer deadline(60000);
    // The main thread must keep handling events while the worker scans, because the callbacks are
    // delivered here. The deadline of 60 seconds keeps a lost callback from hanging the test.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The join comes before the assertion, since returning with a joinable std::thread would end
    // the program. It also makes result complete before it is read.
    worker.join();
    ASSERT_TRUE(done);

    // Within a category the paths come first and its number last: items a and b in category 0 and
    // c in category 1 give a, b, 0, c, 1.
    QStringList expected;
    for (int i = 0; i < result.size(); ++i)
        expected << result[i]->children << QString::number(i);
    EXPECT_EQ(calls, expected);
    EXPECT_FALSE(offThread);
}

} // namespace

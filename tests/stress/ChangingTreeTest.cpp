// Files appearing, growing, shrinking and vanishing while the junk scan, the duplicate search and
// the size tree run. Each change is made through the engine's hook just before the engine looks at
// the entry, so what it must have seen is known: no crash, sizes as seen, totals that add up, and
// no group of files that are not identical.

#include "base/TreeSize.h"
#include "platform/JunkLocations.h"
#include "tests/stress/StressFixture.h"
#include "tests/support/FakePlatform.h"
#include "tools/duplicates/duplicateFind.h"
#include "tools/junk/FastCleanScanFile.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/RootNodeArr.h"

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace stress;

// A tree every scan below works on: items that will grow, shrink, vanish and gain a file.
struct ChangingTree {
    QTemporaryDir dir;
    QByteArray root = QFile::encodeName(dir.path()) + "/scan";

    ChangingTree()
    {
        makeFolder(root);
        for (const char* folder : {"/grow", "/shrink", "/vanish", "/appear", "/steady"})
            makeFolder(root + folder);
        writeFile(root + "/grow/a", QByteArray(100, 'a'));
        writeFile(root + "/shrink/b", QByteArray(5000, 'b'));
        writeFile(root + "/vanish/c", QByteArray(300, 'c'));
        writeFile(root + "/appear/d", QByteArray(10, 'd'));
        writeFile(root + "/steady/e", QByteArray(700, 'e'));
        writeFile(root + "/flat", QByteArray(50, 'f'));
    }

    // The change for the entry about to be examined. Returns whether the entry itself is gone.
    bool changeBefore(const QByteArray& name)
    {
        if (name == "a")
            writeFile(root + "/grow/a", QByteArray(2000, 'a'));
        else if (name == "b")
            ::truncate((root + "/shrink/b").constData(), 10);
        else if (name == "c")
            ::unlink((root + "/vanish/c").constData());
        else if (name == "d")
            writeFile(root + "/appear/new", QByteArray(77, 'n')); // may or may not be listed
        else
            return false;
        return name == "c";
    }
};

TEST(ChangingTree, TheJunkScanMeasuresWhatItSawAndAddsUp)
{
    ChangingTree tree;
    fake::Installed fakes = fake::installPlatform();
    fakes.junkLocations->categories[0] = {{tree.root, platform::JunkLocation::Folder}};
    TreeSize::setTestHook([&](int, const char* name) { tree.changeBefore(name); });
    const QList<TCTreeNodePtr> categories = FastCleanScanFile().beginScan();
    TreeSize::setTestHook({});

    ASSERT_EQ(categories.size(), 5);
    const TCTreeNode& category = *categories[0];
    quint64 sum = 0;
    QMap<QByteArray, quint64> items;
    for (const TCTreeNodePtr& item : category.detailChildren) {
        sum += item->byte;
        items.insert(item->nativePath.mid(tree.root.size() + 1), item->byte);
    }
    EXPECT_EQ(category.byte, sum);
    EXPECT_EQ(items.value("grow"), 2000u);
    EXPECT_EQ(items.value("shrink"), 10u);
    EXPECT_EQ(items.value("vanish"), 0u);
    EXPECT_TRUE(items.value("appear") == 10u || items.value("appear") == 87u) << items.value("appear");
    EXPECT_EQ(items.value("steady"), 700u);
    EXPECT_EQ(items.value("flat"), 50u);
}

TEST(ChangingTree, TheSizeTreeShowsWhatItSawAndEveryFolderAddsUp)
{
    ChangingTree tree;
    RootNodeArr nodes;
    EumeRoot scan;
    scan.setThreadCount(2);
    QMutex mutex;
    scan.setEntryHook([&](const QByteArray& name) {
        QMutexLocker lock(&mutex);
        tree.changeBefore(name);
    });
    scan.eumeAllRootFileNodeWithRootArr(&nodes, tree.root);
    scan.waitForFinished();
    ASSERT_TRUE(scan.isFinished());

    std::function<quint64(const FileNode*, const QByteArray&)> check =
        [&](const FileNode* node, const QByteArray& path) -> quint64 {
        if (node->childCount() == 0 && !node->isDirectory()) {
            EXPECT_EQ(qint64(node->size()), sizeOf(path)) << path.constData();
            return node->size();
        }
        quint64 sum = 0;
        for (int i = 0; i < node->childCount(); ++i)
            sum += check(node->child(i), path + '/' + node->child(i)->nameBytes());
        EXPECT_EQ(node->size(), sum) << "folder does not add up: " << path.constData();
        return sum;
    };
    check(nodes.root(), tree.root);
    EXPECT_GE(nodes.root()->size(), 2000u + 10 + 10 + 700 + 50);
}

// Same-size pairs; the second of each is changed just before one of its reads. The files are larger
// than what the search reads at once, so each is read twice: first kilobyte, then whole content.
TEST(ChangingTree, TheDuplicateSearchNeverGroupsFilesThatDiffer)
{
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray content = QByteArray(200'000, 'x') + "tail";
    for (const char* name : {"same1", "same2", "edit1", "edit2", "grow1", "grow2", "shrink1", "shrink2",
                             "vanish1", "vanish2", "replace1", "replace2"})
        writeFile(root + '/' + name, content);
    QMap<QByteArray, int> reads;
    QMutex mutex;
    duplicateFind search;
    search.setThreadCount(2);
    search.setReadHook([&](const QByteArray& path) {
        QMutexLocker lock(&mutex);
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        const int read = ++reads[name]; // 1: first kilobyte, 2: whole content
        if (name == "edit2" && read == 2) {
            const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
            ASSERT_EQ(::pwrite(fd, "Y", 1, 2000), 1);
            ::close(fd);
        } else if (name == "grow2" && read == 2) {
            writeFile(path, content + "more");
        } else if (name == "shrink2" && read == 2) {
            ::truncate(path.constData(), 100);
        } else if (name == "vanish2" && read == 1) {
            ::unlink(path.constData());
        } else if (name == "replace2" && read == 1) {
            writeFile(path + ".new", QByteArray(200'000, 'z') + "tail");
            ::rename((path + ".new").constData(), path.constData());
        }
    });
    ASSERT_TRUE(search.searchDuplicateFileAtPath(root, 0));

    duplicateFind::FileList found;
    search.getAllDuplicateFile(found);
    QMap<QPair<quint64, quint64>, QList<QByteArray>> groups;
    for (const auto& f : found)
        groups[{f->fileSize, f->md5}].append(f->filePathName.mid(root.size() + 1));
    bool sawSame = false;
    for (const QList<QByteArray>& group : groups) {
        for (const QByteArray& member : group)
            EXPECT_EQ(readFile(root + '/' + member), readFile(root + '/' + group.first()))
                << member.constData() << " grouped with " << group.first().constData();
        sawSame = sawSame || (group.contains("same1") && group.contains("same2"));
    }
    EXPECT_TRUE(sawSame) << "the unchanged pair must still be found";
    for (const char* name : {"edit2", "grow2", "shrink2", "vanish2", "replace2"}) {
        for (const auto& f : found)
            EXPECT_FALSE(f->filePathName.endsWith(QByteArray("/") + name)) << name << " reported";
    }
}

} // namespace

// Check marks and removal of checked items, on real fixture trees.

#include "base/Log.h"
#include "tools/largefiles/Controller.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/TreeItemRemoval.h"
#include "tools/largefiles/RootNodeArr.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Names come in the folder's current order, so comparing them with a list checks the sorting as
// well as the content.
QStringList names(const FileNode* folder)
{
    QStringList list;
    for (int i = 0; i < folder->childCount(); ++i)
        list << folder->child(i)->name();
    return list;
}

// Takes the place of the user interface: it keeps the latest select-all state and count, and the
// progress reports in order of arrival. State and count start at -1, a value no test expects, so a
// callback that never came is noticed.
struct Recorder : ControllerDelegate {
    QList<QPair<int, QString>> reports;
    int state = -1;
    int count = -1;
    // Optional. It runs inside the progress callback, after the report is recorded, so a test can
    // act on the controller in the middle of a removal.
    std::function<void(int)> onReport;
    void changeSelectAllButtonState(int s, int c) override
    {
        state = s;
        count = c;
    }
    void changeProgressWithPoint(int percent, const QString& path) override
    {
        reports.append({percent, path});
        if (onReport)
            onReport(percent);
    }
};

// Gives each test its own temporary folder, with root as the tree to scan. The usual order is to
// write files, scan, set check marks, call removeChecked, and then compare the disk, the list and
// the recorder. Files must be written before scan, because the list shows the disk as it was then.
class RemovalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = m_dir.path() + "/root";
        QDir().mkpath(root);
        controller.setDelegate(&recorder);
        // Protected paths of this test: a folder inside the fixture, and a link to another one.
        const QString resources = m_dir.path() + "/resources";
        // The first entry names a folder below root directly. The second names alias, a link to
        // root/aliased, so that folder is protected although the list never mentions its real
        // path.
        const QByteArray list = "<key>0</key><string>" + root.toUtf8() + "/system/guarded</string>" +
                                "<key>1</key><string>" + m_dir.path().toUtf8() + "/alias</string>";
        TestEnv::writeFile(resources + "/SystemFile.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + list +
                               "</dict></plist>\n");
        // The target comes first, then the link. The target need not exist yet: only the test that
        // needs aliased creates it.
        TestEnv::symlink(root + "/aliased", m_dir.path() + "/alias");
        fake::installPlatform(resources);
    }

    void scan(const QString& folder)
    {
        controller.eumeAllRootFileNodeWithRootArr(&tree, folder);
        // The macro keeps processing events while it waits, so queued calls and timers on this
        // thread can run.
        QTRY_VERIFY_WITH_TIMEOUT(controller.isScanFinished(), 20000);
    }

    void scan() { scan(root); }

    // Looks at direct children only and returns null when none has the name. A null second
    // argument means the top level, so in a nested call such as find("keep", find("dir")) a
    // missing dir would make the search start at the top instead.
    FileNode* find(const QString& name, FileNode* in = nullptr)
    {
        FileNode* list = in ? in : tree.root();
        for (int i = 0; i < list->childCount(); ++i)
            if (list->child(i)->name() == name)
                return list->child(i);
        return nullptr;
    }

    // The removal can go on after the call returns, so disk and list may be compared only once
    // isRemoving is false.
    void removeChecked()
    {
        controller.deleteFilesWithDic(&tree);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isRemoving(), 20000);
    }

    QTemporaryDir m_dir;
    QString root;
    // Declared before controller and therefore destroyed after it, so the controller never
    // outlives the tree it works on.
    RootNodeArr tree;
    Controller controller;
    Recorder recorder;
};

// Node states are 0 for unchecked, 1 for checked and 2 for partly checked. The recorder's state
// uses the same numbers for the whole list, and its count covers the top-level items in state 1.
TEST_F(RemovalTest, CheckingACollapsedFolderReachesItsChildrenOnlyWhenExpanded)
{
    TestEnv::writeSizedFile(root + "/dir/a", 10);
    TestEnv::writeSizedFile(root + "/dir/sub/b", 20);
    TestEnv::writeSizedFile(root + "/other", 5);
    scan();
    FileNode* dir = find("dir");
    FileNode* sub = find("sub", dir);
    controller.toggleNode(dir);
    EXPECT_EQ(dir->state(), 1);
    EXPECT_EQ(sub->state(), 0) << "collapsed contents are not touched yet";
    EXPECT_EQ(recorder.state, 2);
    EXPECT_EQ(recorder.count, 1);

    controller.setNodeExpanded(dir, true);
    EXPECT_EQ(sub->state(), 1);
    EXPECT_EQ(find("a", dir)->state(), 1);
    EXPECT_EQ(sub->child(0)->state(), 0) << "sub itself is still collapsed";

    // Unchecking one child makes the folder partly checked, up to the top.
    controller.toggleNode(find("a", dir));
    EXPECT_EQ(dir->state(), 2);
    EXPECT_EQ(recorder.state, 2);
    // dir drops out of the count as soon as it is only partly checked, even though sub inside it
    // is still checked.
    EXPECT_EQ(recorder.count, 0);
    controller.toggleNode(find("a", dir));
    EXPECT_EQ(dir->state(), 1);

    controller.toggleNode(find("other"));
    EXPECT_EQ(recorder.state, 1);
    EXPECT_EQ(recorder.count, 2);
    controller.selectAllFileNode(0);
    controller.changeSelectAllButtonState();
    EXPECT_EQ(recorder.state, 0);
    EXPECT_EQ(sub->state(), 0);
}

// Once its children are all checked one by one, dir itself changes to state 1, and collecting
// stops there: the result is dir alone, not file and sub. The folder thus goes as one item and no
// empty dir is left behind.
TEST_F(RemovalTest, AFolderWhoseChildrenAreAllCheckedIsRemovedWhole)
{
    TestEnv::writeSizedFile(root + "/dir/file", 10);
    TestEnv::writeSizedFile(root + "/dir/sub/x", 20);
    TestEnv::writeSizedFile(root + "/keep", 1);
    scan();
    FileNode* dir = find("dir");
    controller.setNodeExpanded(dir, true);
    controller.toggleNode(find("file", dir));
    controller.toggleNode(find("sub", dir));
    EXPECT_EQ(dir->state(), 1);
    QList<FileNode*> collected;
    Controller::deleteFilesWithDic(tree.root(), collected);
    EXPECT_EQ(collected, QList<FileNode*>{dir});

    removeChecked();
    EXPECT_FALSE(QFileInfo::exists(root + "/dir"));
    EXPECT_TRUE(QFileInfo::exists(root + "/keep"));
    ASSERT_EQ(tree.count(), 1);
    EXPECT_EQ(tree.at(0)->name(), "keep");
    // A single item is first reported with 30, where a list of several begins with 0; the closing
    // report is 100.
    EXPECT_EQ(recorder.reports, (QList<QPair<int, QString>>{{30, root + "/dir"}, {100, root + "/dir"}}));
}

TEST_F(RemovalTest, StoppingAfterTheSecondOfFiveItemsLeavesTheRest)
{
    // The sizes fall from 500 to 100, so the list order, and with it the removal order, is f0 to
    // f4.
    for (int i = 0; i < 5; ++i)
        TestEnv::writeSizedFile(QStringLiteral("%1/f%2").arg(root).arg(i), 100 * (5 - i));
    scan();
    controller.selectAllFileNode(1);
    // Item i of 5 is reported with i * 100 / 5 percent, so 20 belongs to f1. The stop lets f1
    // finish and takes effect before f2.
    recorder.onReport = [&](int percent) {
        if (percent == 20)
            controller.stopRemove(); // while the second item is being removed
    };
    removeChecked();
    EXPECT_EQ(QDir(root).entryList(QDir::Files), (QStringList{"f2", "f3", "f4"}));
    EXPECT_EQ(tree.count(), 3);
    // What the stop left behind also loses its check marks.
    for (int i = 0; i < tree.count(); ++i)
        EXPECT_EQ(tree.at(i)->state(), 0);
    // Two reports for items and a closing one. The closing report says 100 even after a stop and
    // carries the path of f2, the first item not removed.
    ASSERT_EQ(recorder.reports.size(), 3);
    EXPECT_EQ(recorder.reports[0].first, 0);
    EXPECT_EQ(recorder.reports[1].first, 20);
    EXPECT_EQ(recorder.reports[2], qMakePair(100, root + "/f2"));
}

TEST_F(RemovalTest, PartlyCheckedFoldersAreDescendedAndTheirRestUnchecked)
{
    TestEnv::writeSizedFile(root + "/dir/a", 30);
    TestEnv::writeSizedFile(root + "/dir/b", 20);
    TestEnv::writeSizedFile(root + "/dir/c", 10);
    scan();
    FileNode* dir = find("dir");
    controller.setNodeExpanded(dir, true);
    controller.toggleNode(find("a", dir));
    controller.toggleNode(find("c", dir));
    EXPECT_EQ(dir->state(), 2);
    removeChecked();
    EXPECT_EQ(QDir(root + "/dir").entryList(QDir::Files), QStringList{"b"});
    EXPECT_EQ(names(dir), QStringList{"b"});
    EXPECT_EQ(dir->state(), 0);
    // The size stays at the scanned 30 + 20 + 10, although only the 20 bytes of b remain on disk.
    EXPECT_EQ(dir->size(), 60u) << "folder sizes are not reduced";
    EXPECT_EQ(recorder.reports.first().first, 0);
    // a and c are collected as two items, so the second one starts at 1 * 100 / 2 percent.
    EXPECT_EQ(recorder.reports[1].first, 50);
}

TEST_F(RemovalTest, AnItemThatVanishedMeanwhileIsLoggedAndLeavesTheList)
{
    TestEnv::writeSizedFile(root + "/gone", 10);
    scan();
    // Deleted behind the controller's back, after the scan and before the removal. The failure is
    // logged, but the item still leaves the list because nothing is there any more.
    QFile::remove(root + "/gone");
    controller.toggleNode(tree.at(0));
    Log::Capture log;
    removeChecked();
    EXPECT_TRUE(tree.isEmpty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith("--delete file error ---::" + root + "/gone: ")) << log.lines()[0].toStdString();
}

TEST_F(RemovalTest, AnItemThatCouldNotBeRemovedStaysInTheList)
{
    TestEnv::writeSizedFile(root + "/dir/keep", 10);
    TestEnv::writeSizedFile(root + "/dir/other", 5);
    scan();
    // The folder is swapped for a link after the scan: removal must not follow it.
    ASSERT_TRUE(QDir(root).rename("dir", "moved"));
    ASSERT_TRUE(TestEnv::symlink(root + "/moved", root + "/dir"));
    // The nodes date from before the swap, so keep is still found below dir. On disk,
    // root/dir/keep now leads through the link to moved/keep, which has to survive.
    controller.toggleNode(find("keep", find("dir")));
    Log::Capture log;
    removeChecked();
    EXPECT_TRUE(QFileInfo::exists(root + "/moved/keep"));
    ASSERT_TRUE(find("dir"));
    EXPECT_EQ(names(find("dir")), QStringList({"keep", "other"}));
    // The failure is logged once and, unlike the vanished item in the test above, the node stays.
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(RemovalTest, ABundleIsRemovedWholeAndLinksInsideAreNotFollowed)
{
    TestEnv::writeSizedFile(root + "/Tool.app/Contents/MacOS/tool", 100);
    const QString outside = TestEnv::writeSizedFile(m_dir.path() + "/outside/file", 3);
    // One link leads to the outside file and the next to its folder; a removal that followed
    // either would delete the file.
    TestEnv::symlink(QFileInfo(outside).absoluteFilePath(), root + "/Tool.app/Contents/link");
    TestEnv::symlink(QFileInfo(outside).absolutePath(), root + "/Tool.app/dirlink");
    scan();
    controller.toggleNode(find("Tool.app"));
    removeChecked();
    EXPECT_FALSE(QFileInfo::exists(root + "/Tool.app"));
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(RemovalTest, ProtectedFoldersAndFoldersHoldingOneAreNeverRemoved)
{
    // Chosen as it is and through a link: the protection follows the real folders.
    TestEnv::symlink(root, m_dir.path() + "/via-link");
    // Each round writes the files again, because the round before removed free and loose. Through
    // via-link the chosen path does not begin like the protected paths as text, so comparing plain
    // strings would miss them.
    for (const QString& chosen : {root, m_dir.path() + "/via-link"}) {
        TestEnv::writeSizedFile(root + "/system/guarded/x", 50);
        TestEnv::writeSizedFile(root + "/system/plain", 40);
        TestEnv::writeSizedFile(root + "/aliased/y", 30);
        TestEnv::writeSizedFile(root + "/free/z", 20);
        TestEnv::writeSizedFile(root + "/loose", 10);
        scan(chosen);
        controller.selectAllFileNode(1);
        Log::Capture log;
        removeChecked();
        EXPECT_TRUE(QFileInfo::exists(root + "/system/guarded/x"));
        EXPECT_TRUE(QFileInfo::exists(root + "/system/plain"))
            << "a folder holding a protected one stays whole";
        EXPECT_TRUE(QFileInfo::exists(root + "/aliased/y"));
        EXPECT_FALSE(QFileInfo::exists(root + "/free"));
        EXPECT_FALSE(QFileInfo::exists(root + "/loose"));
        // Largest first: system holds 50 + 40 bytes, aliased 30.
        EXPECT_EQ(names(tree.root()), (QStringList{"system", "aliased"})) << "protected items stay listed";
        // The log spells paths as chosen, with via-link in the second round, not as resolved.
        EXPECT_EQ(log.lines(), (QStringList{"--protected, not removed ---::" + chosen + "/system",
                                            "--protected, not removed ---::" + chosen + "/aliased"}));
        EXPECT_EQ(recorder.reports.last().first, 100);

        // Checked on its own, deep in a partly checked folder.
        FileNode* system = find("system");
        controller.setNodeExpanded(system, true);
        // Now system is only partly checked, so the removal descends and meets guarded itself,
        // which is refused just as its parent was.
        controller.toggleNode(find("guarded", system));
        EXPECT_EQ(system->state(), 2);
        removeChecked();
        EXPECT_TRUE(QFileInfo::exists(root + "/system/guarded/x"));
        EXPECT_EQ(names(system), (QStringList{"guarded", "plain"}));
    }
}

// The arguments are the root folder and the names leading down from it. An empty list would mean
// the root folder itself, and a NUL byte would end the name early in a system call: "a\0b" would
// arrive as "a", a different file. Its length of 3 is given explicitly, since the constructor
// would otherwise stop at the NUL too.
TEST(LargeFileRemovalRefusals, OnlyAPlainNameBelowAnAbsoluteFolderMayBeRemoved)
{
    for (const auto& [rootPath, parts] :
         QList<QPair<QByteArray, QList<QByteArray>>>{{"", {"x"}},
                                                     {"/", {}},
                                                     {"/tmp", {}},
                                                     {"/tmp", {".."}},
                                                     {"/tmp", {"a", ".."}},
                                                     {"/tmp", {"."}},
                                                     {"/tmp", {"a/b"}},
                                                     {"/tmp", {""}},
                                                     {"/tmp", {QByteArray("a\0b", 3)}},
                                                     {"relative", {"x"}}}) {
        const QString refusal = Controller::removalRefusal(rootPath, parts);
        EXPECT_TRUE(refusal.startsWith("refused"))
            << rootPath.constData() << " " << parts.join('/').constData();
    }
    // An empty string means no refusal. Spaces and bytes that are not UTF-8 are legal in file
    // names and must pass.
    EXPECT_EQ(Controller::removalRefusal("/", {"tmp"}), QString());
    EXPECT_EQ(Controller::removalRefusal("/tmp", {"a", "b c", "\xff"}), QString());
}

TEST(TreeItemRemovalRefusals, RefusesTheFolderItselfAndEscapingPaths)
{
    // Real removal, on refusal cases that stay inside the temporary folder.
    QTemporaryDir dir;
    const QString keep = TestEnv::writeSizedFile(dir.path() + "/tree/a/b", 1);
    const QByteArray tree = QFile::encodeName(dir.path() + "/tree");
    QString error;
    // Several of these would hit something real if joined into a path: {"a/b"} spells keep, {"a",
    // ".."} leads back to tree, and {"a", ""} means the folder a.
    for (const QList<QByteArray>& parts :
         QList<QList<QByteArray>>{{}, {".."}, {"a", ".."}, {"."}, {"a/b"}, {""}, {"a", ""}}) {
        EXPECT_FALSE(TreeItemRemoval::removeItem(tree, parts, &error)) << parts.join('/').constData();
        EXPECT_TRUE(error.startsWith("refused")) << error.toStdString();
        EXPECT_TRUE(QFileInfo::exists(keep));
    }
}

TEST(TreeItemRemovalRefusals, AFolderSwappedForALinkIsNotFollowed)
{
    QTemporaryDir dir;
    const QString keep = TestEnv::writeSizedFile(dir.path() + "/real/keep", 1);
    TestEnv::symlink(dir.path() + "/real", dir.path() + "/tree/sub");
    QString error;
    // As a step on the way, sub would have to be followed, so the call fails; as the last part, in
    // the second call, the link is itself the item and may go.
    EXPECT_FALSE(TreeItemRemoval::removeItem(QFile::encodeName(dir.path() + "/tree"), {"sub", "keep"}, &error));
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_TRUE(TreeItemRemoval::removeItem(QFile::encodeName(dir.path() + "/tree"), {"sub"}, &error));
    EXPECT_TRUE(QFileInfo::exists(keep)) << "the link itself went, not what it points to";
}

} // namespace

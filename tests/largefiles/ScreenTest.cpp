// The large-file browser driven as a user would: live outline, pause and stop, check boxes,
// protected rows, removal through the progress window.

#include "common/CommUti.h"
#include "common/TrashPreference.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/support/DiskUsageTree.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/largefiles/Controller.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/FileTreeModel.h"
#include "tools/largefiles/LagFileViewController.h"
#include "tools/largefiles/ListFileViewController.h"
#include "tools/largefiles/Progress.h"
#include "tools/largefiles/ProgressWindowController.h"
#include "tools/largefiles/TreemapView.h"
#include "widgets/ImageLib.h"
#include "widgets/SizeMeasureSwitch.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Model checks report through qWarning; any of them fails the test.
QStringList g_modelFailures;
// Takes the place of Qt's message handler between SetUp and TearDown. It is a plain function
// without state of its own, so what it finds goes into the global list. Messages that don't match
// are dropped, because nothing is passed on to the previous handler.
void recordModelFailure(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg && message.contains(QLatin1String("FAIL")))
        g_modelFailures << message;
}

// Fixture that puts a real screen, model and controller over a temporary folder and a fake
// platform. The tests call the screen's slots and then let Qt's event loop run through the QTRY
// macros until the scan or removal has taken effect. Members are declared in dependency order: the
// screen holds pointers to the widget and the controller, so both come before it.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One level below the temporary folder, so that the resources and the trash folder written
        // beside it stay out of the scan.
        root = m_dir.path() + "/root";
        QDir().mkpath(root);
        // Protected paths of this test: one folder inside the fixture.
        const QString resources = m_dir.path() + "/resources";
        // The list is written at run time because the protected path contains the random name of
        // the temporary folder. It has to be on disk before the platform is given the resources
        // folder and the screen is built.
        TestEnv::writeFile(
            resources + "/SystemFile.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>0</key><string>" +
                root.toUtf8() + "/dir/guarded</string></dict></plist>\n");
        platform = fake::installPlatform(resources);
        // The list is global and would otherwise carry failures over from a previous test in the
        // same process.
        g_modelFailures.clear();
        // Installed before the model tester is created, because the tester runs its first checks
        // in its constructor.
        m_previousHandler = qInstallMessageHandler(recordModelFailure);
        screen = std::make_unique<ListFileViewController>(&parent, &controller);
        // Agrees to each removal and counts the questions: the first call raises 0 to 1, and 1 > 0
        // is true.
        screen->setConfirmation([this] { return ++confirmations > 0; });
        // Warning mode turns a broken model rule into a message that the handler can collect,
        // where Fatal mode would abort the whole run.
        tester = std::make_unique<QAbstractItemModelTester>(
            screen->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    }

    // The order matters here: the tester goes before the screen whose model it watches, and the
    // handler stays in place until both are gone, so that failures reported during destruction
    // still count.
    void TearDown() override
    {
        tester.reset();
        screen.reset();
        qInstallMessageHandler(m_previousHandler);
        EXPECT_TRUE(g_modelFailures.isEmpty()) << g_modelFailures.join('\n').toStdString();
        // The pause flag belongs to a shared object that outlives the fixture. Left on, it would
        // hold the walk of the next test.
        Progress::shareInit().setIsScanPause(false);
    }

    // Scans root and returns when both sides are done. The controller's end and the screen's are
    // awaited separately, since the screen may still have results to take in after the walk is
    // over.
    void scanToTheEnd()
    {
        ASSERT_TRUE(screen->startScanWithPath(root));
        QTRY_VERIFY_WITH_TIMEOUT(controller.isScanFinished(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isScan(), 20000);
    }

    // Linear search by displayed name. It matches in the Name column but returns the index in
    // column 0, which can serve as the parent of a further search. A missing name gives an invalid
    // index, and that is also how the top level is written, so a nested lookup under a missing
    // folder searches the top level. The parameter hides the widget member of the same name.
    QModelIndex rowNamed(const QString& name, const QModelIndex& parent = {}) const
    {
        FileTreeModel* m = screen->model();
        for (int r = 0; r < m->rowCount(parent); ++r)
            if (m->index(r, FileTreeModel::Name, parent).data().toString() == name)
                return m->index(r, 0, parent);
        return {};
    }

    // Emits the view's signal directly, so the row needs no visible window or scroll position. The
    // view's own mouse handling is skipped, which means the current row does not move.
    void click(const QModelIndex& row, int column)
    {
        emit screen->outline()->clicked(row.siblingAtColumn(column));
    }

    // Runs one whole removal of what is checked. The window pointer taken beforehand tells the new
    // progress window from one left by an earlier removal. Without that first wait, isRemoving
    // could be false simply because the work has not begun, and the helper would return too early.
    void removeChecked()
    {
        ProgressWindowController* before = screen->progressWindow();
        screen->removeButtonClicked();
        QTRY_VERIFY_WITH_TIMEOUT(screen->progressWindow() != before, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.isRemoving(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->progressWindow()->isVisible(), 5000);
    }

    QTemporaryDir m_dir;
    QString root;
    // Gives access to the fakes, such as the workspace that records opened files and the stored
    // defaults. Inside the fixture this name hides the namespace, which is why a test below writes
    // ::platform.
    fake::Installed platform{};
    QWidget parent;
    Controller controller;
    std::unique_ptr<ListFileViewController> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
    // How many times the screen has asked before removing.
    int confirmations = 0;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(ScreenTest, TheOutlineGrowsLargestFirstAndTheScanCompletes)
{
    // Forty folders with one file each, 1000 to 1039 bytes. Together they make dir 40,780 bytes,
    // which places it between big.bin with 200,000 and small.txt with 10.
    for (int i = 0; i < 40; ++i)
        TestEnv::writeSizedFile(QStringLiteral("%1/dir/d%2/f").arg(root).arg(i), 1000 + i);
    TestEnv::writeSizedFile(root + "/big.bin", 200'000);
    TestEnv::writeSizedFile(root + "/small.txt", 10);
    ASSERT_TRUE(screen->startScanWithPath(root));
    EXPECT_TRUE(screen->isScan());
    // The event loop has not run since the start, so these checks see what the start itself set
    // up, before any progress is delivered.
    EXPECT_EQ(screen->progressLabel()->text(), "0%");
    EXPECT_TRUE(screen->sortTimer().isActive());
    EXPECT_EQ(screen->sortTimer().interval(), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(rowNamed("dir").isValid(), 20000);
    screen->outline()->expand(rowNamed("dir")); // expanded while it grows
    QTRY_VERIFY_WITH_TIMEOUT(!screen->isScan(), 20000);

    FileTreeModel* m = screen->model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->index(0, FileTreeModel::Name).data().toString(), "big.bin");
    // Units are powers of 1000: 200,000 bytes read 200.00 KB.
    EXPECT_EQ(m->index(0, FileTreeModel::Size).data().toString(), "200.00 KB");
    EXPECT_EQ(m->index(1, FileTreeModel::Name).data().toString(), "dir");
    EXPECT_EQ(m->index(1, FileTreeModel::Path).data().toString(), root + "/dir");
    EXPECT_EQ(m->rowCount(rowNamed("dir")), 40);
    // d39 holds the largest file, 1039 bytes, so nested levels are sorted as well as the top one.
    EXPECT_EQ(m->index(0, FileTreeModel::Name, rowNamed("dir")).data().toString(), "d39");
    // The folder was opened while rows were still arriving, so its expansion has to survive the
    // later inserts and sorting.
    EXPECT_TRUE(screen->outline()->isExpanded(rowNamed("dir")));
    // Label texts are compared character by character. The colon here is a plain one with no space
    // after it; the label after a stop has a space, and the one after a click has a full-width
    // colon.
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择:0项");
    // The window is never shown in this test, so isVisible would be false in either case.
    // isVisibleTo asks whether the label would appear if the list page did.
    EXPECT_FALSE(screen->progressLabel()->isVisibleTo(screen->listView()));
    EXPECT_FALSE(screen->sortTimer().isActive());
    EXPECT_FALSE(m->index(1, FileTreeModel::Pareview).data(Qt::DecorationRole).isValid())
        << "no preview for folders";
    EXPECT_TRUE(m->index(0, FileTreeModel::Pareview).data(Qt::DecorationRole).isValid());
    for (int c = 0; c < FileTreeModel::ColumnCount; ++c)
        EXPECT_FALSE(FileTreeModel::columnIdentifier(c).isEmpty());
}

// A folder without entries and a path that doesn't exist are both refused by the return value, and
// the screen stays on its start page.
TEST_F(ScreenTest, AnEmptyFolderDoesNothing)
{
    QDir().mkpath(root + "/empty");
    EXPECT_FALSE(screen->startScanWithPath(root + "/empty"));
    EXPECT_FALSE(screen->startScanWithPath(root + "/missing"));
    EXPECT_FALSE(screen->isListPageShown());
    EXPECT_FALSE(screen->isScan());
}

TEST_F(ScreenTest, PauseFreesTheCheckBoxesAndStopKeepsTheTree)
{
    TestEnv::writeSizedFile(root + "/a/b", 10);
    TestEnv::writeSizedFile(root + "/c", 20);
    Progress::shareInit().setIsScanPause(true); // hold the walk so the states can be seen
    ASSERT_TRUE(screen->startScanWithPath(root));
    // Lowered again so that the button, and not this setup, is what raises the flag in the next
    // check.
    Progress::shareInit().setIsScanPause(false);
    screen->pauseButtonClicked();
    EXPECT_TRUE(Progress::shareInit().isScanPause());
    EXPECT_FALSE(screen->isScan());
    screen->pauseButtonClicked();
    EXPECT_FALSE(Progress::shareInit().isScanPause());
    EXPECT_TRUE(screen->isScan());
    // Paused once more, so that stop is pressed on a paused scan.
    screen->pauseButtonClicked();
    screen->stopButtonClicked();
    EXPECT_FALSE(Progress::shareInit().isScanPause()) << "stop releases the pause";
    EXPECT_FALSE(screen->isScan());
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择: 0项");
    // Stop changes the screen at once, but the walk ends in its own time. Waiting here keeps it
    // from running on into TearDown.
    QTRY_VERIFY_WITH_TIMEOUT(controller.isScanFinished(), 20000);
}

// States are 0 for unchecked, 1 for checked and 2 for partly checked, for nodes and for the
// select-all button alike.
TEST_F(ScreenTest, CheckBoxesPropagateAndProtectedRowsCannotBeClicked)
{
    TestEnv::writeSizedFile(root + "/dir/guarded/x", 50);
    TestEnv::writeSizedFile(root + "/dir/plain", 40);
    TestEnv::writeSizedFile(root + "/other", 1);
    scanToTheEnd();
    const QModelIndex dir = rowNamed("dir");
    screen->outline()->expand(dir);
    const QModelIndex guarded = rowNamed("guarded", dir);
    ASSERT_TRUE(guarded.isValid());
    EXPECT_FALSE(guarded.data(Qt::DecorationRole).isValid()) << "no check box on a protected row";
    click(guarded, FileTreeModel::CheckBox);
    // The click on the protected row must leave its state untouched.
    EXPECT_EQ(screen->model()->node(guarded)->state(), 0);

    click(rowNamed("plain", dir), FileTreeModel::CheckBox);
    EXPECT_EQ(screen->model()->node(dir)->state(), 2);
    EXPECT_EQ(screen->selectAllButSt(), 2);
    // The label counts fully checked top-level rows. With plain alone checked, dir is only partly
    // checked, which gives 0; checking dir gives 1, and adding other gives 2. The remove button
    // doesn't follow this number and is enabled already.
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择：0项");
    EXPECT_TRUE(screen->removeButton()->isEnabled());

    click(dir, FileTreeModel::CheckBox); // a partly checked folder becomes checked, protected child included
    EXPECT_EQ(screen->model()->node(guarded)->state(), 1);
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择：1项");

    // From the partly checked state the first click checks everything, 2 to 1, and the second
    // clears it, 1 to 0.
    screen->selectAllClicked();
    EXPECT_EQ(screen->selectAllButSt(), 1);
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择：2项");
    screen->selectAllClicked();
    EXPECT_EQ(screen->selectAllButSt(), 0);
    EXPECT_EQ(screen->model()->node(guarded)->state(), 0);
    EXPECT_FALSE(screen->removeButton()->isEnabled());
}

TEST_F(ScreenTest, ABundleIsOneRowAndRemovingEverythingReturnsToTheStartPage)
{
    TestEnv::writeSizedFile(root + "/Big.app/Contents/MacOS/big", 500);
    TestEnv::writeSizedFile(root + "/note.txt", 5);
    scanToTheEnd();
    const QModelIndex bundle = rowNamed("Big.app");
    // On disk the bundle is a folder with content, yet the model must offer no children, or the
    // user could remove parts of it.
    EXPECT_FALSE(screen->model()->hasChildren(bundle));
    EXPECT_EQ(screen->model()->rowCount(bundle), 0);

    click(bundle, FileTreeModel::OpenFinder);
    click(rowNamed("note.txt"), FileTreeModel::Pareview);
    // The fake workspace records the requests, so the test can tell that one column reveals the
    // item in its folder and the other opens it.
    EXPECT_EQ(platform.workspace->revealed, QStringList{root + "/Big.app"});
    EXPECT_EQ(platform.workspace->openedUrls, QList<QUrl>{QUrl::fromLocalFile(root + "/note.txt")});

    click(bundle, FileTreeModel::CheckBox);
    removeChecked();
    EXPECT_EQ(confirmations, 1);
    EXPECT_FALSE(QFileInfo::exists(root + "/Big.app"));
    // note.txt is still listed, so the screen stays on the list page. The second removal empties
    // the list and leads back to the start page, with select-all reset to 0.
    EXPECT_TRUE(screen->isListPageShown());
    EXPECT_EQ(screen->model()->rowCount(), 1);
    EXPECT_EQ(screen->progressWindow()->progressBar()->value(), 100);

    screen->selectAllClicked();
    removeChecked();
    EXPECT_FALSE(QFileInfo::exists(root + "/note.txt"));
    EXPECT_FALSE(screen->isListPageShown());
    EXPECT_EQ(screen->selectAllButSt(), 0);
}

TEST_F(ScreenTest, WithTheTrashChosenTheItemGoesToTheTrashAndNoSpaceIsClaimed)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // Stands in for the user's data folder, so the real trash is left alone.
    const QString data = m_dir.path() + "/data";
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    // A scope guard, because a failing ASSERT returns from the test early and the variable would
    // otherwise leak into later tests.
    const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldData); });
    ::platform::current().setTrashPlaces([] { return ::platform::linuxTrashPlaces(QDir::homePath()); });
    TrashPreference::setOn(true);
    // Known content, so the file in the trash can be compared byte for byte. Its 3000 bytes also
    // give the 3.00 KB in the label.
    TestEnv::writeFile(root + "/old.iso", QByteArray(3000, 'i'));
    TestEnv::writeSizedFile(root + "/keep.bin", 10);
    scanToTheEnd();

    click(rowNamed("old.iso"), FileTreeModel::CheckBox);
    removeChecked();
    EXPECT_EQ(screen->progressWindow()->windowTitle(), "正在移到回收站");
    EXPECT_FALSE(QFileInfo::exists(root + "/old.iso"));
    QFile trashed(data + "/Trash/files/old.iso");
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), QByteArray(3000, 'i'));
    QFile info(data + "/Trash/info/old.iso.trashinfo");
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    // The info file must name the place the item came from. The newline in the expected text makes
    // sure that the path ends there.
    EXPECT_TRUE(info.readAll().contains("Path=" + QFile::encodeName(root) + "/old.iso\n"));
    // Moving to the trash frees nothing yet, so the text must say that space comes back once the
    // trash is emptied.
    EXPECT_EQ(screen->freedLabel()->text().toStdString(), "已将1项（3.00 KB）移到回收站，清空回收站后才会释放磁盘空间。");
    EXPECT_EQ(screen->model()->rowCount(), 1);
}

TEST_F(ScreenTest, RemovingDuringAPauseEndsTheScanFirst)
{
    for (int i = 0; i < 5; ++i)
        TestEnv::writeSizedFile(QStringLiteral("%1/f%2").arg(root).arg(i), 10 + i);
    TestEnv::writeSizedFile(root + "/sub/held", 1);
    // The walk waits inside sub until the screen is paused, so the pause meets a running scan.
    auto reached = std::make_shared<QSemaphore>();
    // Shared pointers, because the controller keeps the hook and outlives the local variables of
    // this test.
    auto go = std::make_shared<QSemaphore>();
    // The hook blocks inside acquire while the test waits in tryAcquire, so it must run on a
    // thread other than the test's.
    controller.setEntryHook([reached, go](const QByteArray& name) {
        if (name == "held") {
            reached->release();
            go->acquire();
        }
    });
    // If an ASSERT below returns early, this releases the walk, which would otherwise wait in the
    // hook for good.
    auto releaseTheWalk = qScopeGuard([go] { go->release(); });
    ASSERT_TRUE(screen->startScanWithPath(root));
    ASSERT_TRUE(reached->tryAcquire(1, 20000));
    // The rows f0 to f4 are in the outline by now, while sub is still missing because its single
    // file is being held.
    QTRY_VERIFY_WITH_TIMEOUT(screen->model()->rowCount() == 5, 20000);
    ASSERT_TRUE(screen->isScan());
    screen->pauseButtonClicked();
    ASSERT_TRUE(Progress::shareInit().isScanPause());
    go->release(); // on into the pause
    // The walk has had its release, so the guard must not add a second one.
    releaseTheWalk.dismiss();

    click(rowNamed("f4"), FileTreeModel::CheckBox);
    // 14 bytes are 0.014 KB, shown with two decimals as 0.01.
    EXPECT_EQ(screen->removalSummary(), "共1项，大小：0.01 KB"); // f4 holds 14 bytes
    removeChecked();
    EXPECT_FALSE(QFileInfo::exists(root + "/f4"));
    EXPECT_EQ(screen->freedLabel()->text(), "已删除1项，释放0.01 KB磁盘空间。");
    // Nobody pressed stop: the removal itself has to lift the pause and let the scan finish, or
    // the walk would remain held.
    EXPECT_FALSE(Progress::shareInit().isScanPause());
    EXPECT_TRUE(controller.isScanFinished());
    EXPECT_FALSE(rowNamed("f4").isValid());
    for (const char* name : {"f0", "f1", "f2", "f3"})
        EXPECT_TRUE(rowNamed(name).isValid()) << name;
}

TEST_F(ScreenTest, AnEntryThatVanishesDuringTheScanStillEndsTheScan)
{
    TestEnv::writeSizedFile(root + "/a", 10);
    TestEnv::writeSizedFile(root + "/gone", 20);
    // Copied into the hook as a std::string, which owns the bytes that unlink is given on each
    // call.
    const std::string gone = (root + "/gone").toStdString();
    controller.setEntryHook([gone](const QByteArray& name) {
        if (name == "gone")
            ::unlink(gone.c_str());
    });
    scanToTheEnd();
    EXPECT_EQ(screen->selectionLabel()->text(), "已选择:0项");
    // The vanished file leaves no row behind, and the removal that follows shows that the screen
    // still works normally.
    EXPECT_EQ(screen->model()->rowCount(), 1);
    click(rowNamed("a"), FileTreeModel::CheckBox);
    removeChecked();
    EXPECT_FALSE(QFileInfo::exists(root + "/a"));
}

TEST_F(ScreenTest, SelectAllLeavesProtectedFoldersOnDiskAndListed)
{
    TestEnv::writeSizedFile(root + "/dir/guarded/x", 50);
    TestEnv::writeSizedFile(root + "/other", 1);
    scanToTheEnd();
    screen->selectAllClicked();
    // Select-all also checks dir with its protected child, so the protection has to hold during
    // the removal itself and not just at the check box.
    removeChecked();
    EXPECT_TRUE(QFileInfo::exists(root + "/dir/guarded/x"));
    EXPECT_FALSE(QFileInfo::exists(root + "/other"));
    // dir survives because guarded is inside it, and with one row left the screen must not return
    // to the start page.
    EXPECT_TRUE(screen->isListPageShown());
    EXPECT_EQ(screen->model()->rowCount(), 1);
    EXPECT_TRUE(rowNamed("dir").isValid());
}

TEST(LagFileView, IsToolFiveAndSwitchesPages)
{
    QTemporaryDir dir;
    // One file is needed, as a folder without entries would be refused and the page would not
    // change.
    TestEnv::writeSizedFile(dir.path() + "/x", 1);
    QWidget parent;
    LagFileViewController tool(&parent);
    EXPECT_EQ(tool.getViewID(), 5);
    EXPECT_TRUE(tool.isCanClick());
    auto* stack = qobject_cast<QStackedWidget*>(tool.getView());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), tool.listFileViewController()->aLoadView());
    ASSERT_TRUE(tool.listFileViewController()->startScanWithPath(dir.path()));
    EXPECT_EQ(stack->currentWidget(), tool.listFileViewController()->listView());
    // The scan is not awaited, so back may be pressed while it is still running.
    tool.listFileViewController()->backButtonClicked();
    EXPECT_EQ(stack->currentWidget(), tool.listFileViewController()->aLoadView());
}

} // namespace

TEST_F(ScreenTest, TheSizeMapFollowsTheTreeAndTheOutline)
{
    TestEnv::writeSizedFile(root + "/data/inner/deep.bin", 300'000);
    TestEnv::writeSizedFile(root + "/data/b.txt", 100'000);
    TestEnv::writeSizedFile(root + "/big.iso", 500'000);
    scanToTheEnd();
    // The map lays out its cells by pixels and the clicks below aim at them, so this test needs a
    // real size and a shown window.
    parent.resize(900, 600);
    screen->listView()->setGeometry(0, 0, 900, 600);
    parent.show();
    screen->setMapShown(true);
    TreemapView* map = screen->treemap();
    ASSERT_TRUE(map->isVisible());
    // The button names the view it leads to: it reads "list" while the map is showing.
    EXPECT_EQ(screen->viewSwitch()->text(), "列表");

    // Returns a copy, looked up afresh each time because the cells change with the folder shown. A
    // cell with a null node means that the name is not on the map.
    auto cellNamed = [&](const QByteArray& name) {
        for (const Treemap::Cell& cell : map->cells())
            if (cell.node && cell.node->nameBytes() == name)
                return cell;
        return Treemap::Cell{};
    };
    ASSERT_NE(cellNamed("deep.bin").node, nullptr) << "nested folders show their content";

    // A click on a hidden file selects its highest collapsed folder in the outline; once the
    // folders are open, the file's own row.
    QTest::mouseClick(map, Qt::LeftButton, {}, cellNamed("deep.bin").rect.center().toPoint());
    // Both data and inner are collapsed at this point, so data is the highest collapsed folder on
    // the way to deep.bin.
    EXPECT_EQ(screen->outline()->currentIndex(), rowNamed("data"));
    screen->outline()->expand(rowNamed("data"));
    screen->outline()->expand(rowNamed("inner", rowNamed("data")));
    QTest::mouseClick(map, Qt::LeftButton, {}, cellNamed("deep.bin").rect.center().toPoint());
    EXPECT_EQ(screen->outline()->currentIndex(), rowNamed("deep.bin", rowNamed("inner", rowNamed("data"))));

    // Double-click descends; the up control climbs back.
    QTest::mouseDClick(map, Qt::LeftButton, {}, cellNamed("data").rect.topLeft().toPoint() + QPoint(3, 3));
    // The double-click lands three pixels inside the corner of data, since the centre of a folder
    // may be covered by a nested cell.
    EXPECT_EQ(map->shownFolder()->nameBytes(), "data");
    EXPECT_EQ(screen->listView()->findChild<QLabel*>("mapPathLabel")->text(), root + "/data");
    EXPECT_TRUE(screen->listView()->findChild<QPushButton*>("mapUpButton")->isEnabled());
    EXPECT_TRUE(map->showParentFolder());
    EXPECT_TRUE(map->shownFolder()->isRoot());
    // At the root there is nothing to climb to, and the return value says so.
    EXPECT_FALSE(map->showParentFolder());

    // Removing what the map shows leaves it drawing the tree that is left.
    map->showFolder(cellNamed("data").node);
    click(rowNamed("data"), FileTreeModel::CheckBox);
    removeChecked();
    // The folder on display was the one removed, so the map must fall back to the root and not
    // keep pointing at a node that has left the tree.
    EXPECT_TRUE(map->shownFolder()->isRoot());
    // Paints at once, so a layout still based on removed nodes would show up here.
    map->repaint();
    ASSERT_EQ(map->cells().size(), 1);
    EXPECT_EQ(map->cells()[0].node->nameBytes(), "big.iso");
}

// The size switch: the outline and the map show and order by the space taken on the disk, rows
// keep their expansion and selection, and the next screen starts with the remembered choice.
TEST_F(ScreenTest, TheSizeSwitchShowsDiskUsageEverywhereAndIsRemembered)
{
    const DiskUsageTree fixture(root);
    // The test rests on a file whose length and disk use differ, which depends on the file system
    // under the temporary folder.
    if (!fixture.isMeaningful())
        GTEST_SKIP() << "the temporary folder's file system allocates no sparse files";
    scanToTheEnd();
    parent.resize(900, 600);
    screen->listView()->setGeometry(0, 0, 900, 600);
    parent.show();
    FileTreeModel* m = screen->model();
    SizeMeasureSwitch* sizes = screen->measureSwitch();
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->measure(), SizeMeasure::Logical);
    EXPECT_TRUE(sizes->button(SizeMeasure::Logical)->isChecked());
    EXPECT_EQ(m->index(0, FileTreeModel::Name).data().toString(), "sparse.img");
    EXPECT_EQ(m->index(0, FileTreeModel::Size).data().toString(),
              CommUti::convertVolSpace(quint64(DiskUsageTree::kSparseSize)));
    // Expansion and current row are set before the switch, to be checked after the rows have been
    // reordered.
    screen->outline()->expand(rowNamed("a"));
    screen->outline()->setCurrentIndex(rowNamed("small.txt"));

    QTest::mouseClick(sizes->button(SizeMeasure::Disk), Qt::LeftButton);
    EXPECT_EQ(sizes->measure(), SizeMeasure::Disk);
    EXPECT_EQ(platform.defaults->values.value("LargeFiles/SizeMeasure").toString(), "disk");
    EXPECT_NE(m->index(0, FileTreeModel::Name).data().toString(), "sparse.img");
    // Rows are looked up by name again because the new order has moved them.
    EXPECT_EQ(m->data(rowNamed("sparse.img").siblingAtColumn(FileTreeModel::Size)).toString(),
              CommUti::convertVolSpace(TestEnv::diskBytes(fixture.sparse)));
    EXPECT_EQ(m->data(rowNamed("small.txt").siblingAtColumn(FileTreeModel::Size)).toString(),
              CommUti::convertVolSpace(TestEnv::diskBytes(fixture.small)));
    EXPECT_TRUE(screen->outline()->isExpanded(rowNamed("a")));
    EXPECT_EQ(screen->outline()->currentIndex(), rowNamed("small.txt"));
    screen->setMapShown(true);
    const Treemap::Cell biggest = screen->treemap()->cells().first();
    EXPECT_NE(biggest.node->nameBytes(), "sparse.img");
    // The expected value is read from the file itself, so the test doesn't depend on the block
    // size of the file system.
    EXPECT_EQ(biggest.bytes, TestEnv::diskBytes(fixture.linked));

    // A second screen with its own controller shares just the fake platform, so the disk choice
    // can reach it only through the stored setting.
    QWidget otherParent;
    Controller otherController;
    ListFileViewController next(&otherParent, &otherController);
    EXPECT_EQ(next.measureSwitch()->measure(), SizeMeasure::Disk);
    EXPECT_EQ(next.rootNodeArr().measure(), SizeMeasure::Disk);

    // Switching back must restore the first order in the outline and in the map, which is
    // repainted before its cells are read.
    QTest::mouseClick(sizes->button(SizeMeasure::Logical), Qt::LeftButton);
    EXPECT_EQ(m->index(0, FileTreeModel::Name).data().toString(), "sparse.img");
    screen->treemap()->repaint();
    EXPECT_EQ(screen->treemap()->cells().first().node->nameBytes(), "sparse.img");
}

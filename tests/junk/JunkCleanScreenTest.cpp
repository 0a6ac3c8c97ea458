/*
 * Drives the junk scan and clean screen through its controller, on folder trees built in a
 * temporary directory, and compares what the widgets say with what is left on disk. The shared
 * fixture installs the fake platform, points the junk table at the tree and shows the view in a
 * window. Tests then scan, change the selection and clean, in that order, because the clean works
 * on the nodes the scan left in the controller. Both runs report their end through the event loop,
 * so results are read only after a wait for the signal. The last two tests build their own
 * surroundings: a macOS platform on a root folder, and the whole application shell.
 */
#include "app/AppDelegate.h"
#include "app/LeftCellViewCtr.h"
#include "app/LeftViewCtl.h"
#include "app/ViewMan.h"
#include "base/Log.h"
#include "common/CommUti.h"
#include "platform/linux/LinuxJunkCleanup.h"
#include "platform/macos/MacPlatform.h"
#include "tests/junk/MacJunkFixture.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/junk/FastCleanItemModel.h"
#include "tools/junk/FastCleanViewController.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageButton.h"
#include "widgets/LoadingView.h"
#include "widgets/SelectAllButton.h"
#include "widgets/SizeMeasureSwitch.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <atomic>

#include <sys/stat.h>

namespace {

using platform::JunkLocation;

// Junk in four categories below a temporary folder; the Xcode category has none. The trash is a
// freedesktop trash with its info records.
struct JunkTree {
    QTemporaryDir dir;
    // dir must stay declared before the paths: members are initialised in declaration order and
    // the paths are built from it. Its destructor removes the whole tree.
    QString root = dir.path();
    QString system = root + "/system", apps = root + "/apps", mail = root + "/mail";
    QString trash = root + "/Trash";

    JunkTree()
    {
        // The lengths are round thousands so that sums can be read off the texts: 3000 + 12000
        // shows as "15.00 KB" and the two trash files as "4.00 KB". The names carry spaces, quotes
        // and a newline, which must survive the way from the scan to the removal.
        TestEnv::writeSizedFile(system + "/old.log.1", 3000);
        TestEnv::writeSizedFile(system + "/crash/core dump 'x'", 12000);
        // The folder is the item, not the file in it: a scan lists it as "cache a".
        TestEnv::writeSizedFile(apps + "/cache a/blob", 25000);
        TestEnv::writeSizedFile(apps + "/cache\nnewline", 4000);
        TestEnv::writeSizedFile(mail + "/attachment.pdf", 7000);
        // Each trashed file has a record named after it plus ".trashinfo"; emptying the trash has
        // to remove both.
        for (const QString name : {"one.txt", "two.txt"}) {
            TestEnv::writeSizedFile(trash + "/files/" + name, 2000);
            TestEnv::writeFile(trash + "/info/" + name + ".trashinfo", "[Trash Info]\n");
        }
        TestEnv::writeFile(trash + "/info/notes.txt", "not a record"); // not ours to remove
    }
    // Fills categories 0 to 3 and leaves 4 untouched, the row the tests expect to be empty and
    // disabled. It can fill any table, so a test that swaps the table installs the tree again.
    void install(fake::JunkLocations* table) const
    {
        table->categories[0] = {{QFile::encodeName(system), JunkLocation::Folder}};
        table->categories[1] = {{QFile::encodeName(apps), JunkLocation::Folder}};
        table->categories[2] = {{QFile::encodeName(mail), JunkLocation::Folder}};
        // The table names files/ and not the trash folder, so the records in info/ are not listed
        // as items.
        table->categories[3] = {{QFile::encodeName(trash + "/files"), JunkLocation::Folder}};
    }
};

// Stops at the start of category 1 until released, so a stop lands while category 0 is done
// and nothing later has started.
class GatedJunkLocations : public fake::JunkLocations {
public:
    // Holds the calling thread until the test releases the semaphore, then answers as the base
    // class does. The pool flag is stored before reached, so a test that sees reached set can rely
    // on the flag.
    void folderPath(int index, QList<JunkLocation>& array) const override
    {
        if (index == 1) {
            onGlobalPool.store(QThreadPool::globalInstance()->contains(QThread::currentThread()));
            reached.store(true);
            release.acquire();
        }
        fake::JunkLocations::folderPath(index, array);
    }
    // Mutable because folderPath() is const, and atomic because the scan's thread writes while the
    // test's thread reads.
    mutable std::atomic<bool> onGlobalPool{false};
    mutable std::atomic<bool> reached{false};
    // Starts without a permit, so the first acquire blocks; one release lets one call through.
    mutable QSemaphore release;
};

// The header label holds HTML with a colour and a font size. Passing it through a document leaves
// only the words to compare.
QString plainText(const QLabel* label)
{
    QTextDocument doc;
    doc.setHtml(label->text());
    return doc.toPlainText();
}

class JunkCleanScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The platform is complete before the controller is made. The Linux cleanup then replaces
        // the fake one, so that emptying the trash acts on real files in the tree.
        fakes = fake::installPlatform();
        tree.install(fakes.junkLocations);
        platform::current().setJunkCleanup(std::make_unique<platform::LinuxJunkCleanup>());
        window.setFixedSize(760, 560); // the shell's content area
        controller = std::make_unique<FastCleanViewController>(&window);
        window.setLayout(new QVBoxLayout);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.layout()->addWidget(controller->getView());
        // isVisible() is true only when the ancestors are shown too, so the visibility checks need
        // the window up.
        window.show();
    }
    // The controller goes first, while the window and the tree it works on still exist.
    void TearDown() override { controller.reset(); }

    // Starts a scan and runs the event loop until it ends. wait() counts only signals that arrive
    // while it waits, so the end must come through the loop and not from within beginScanFile(). A
    // timeout leaves only this helper; the calling test goes on with the failure recorded.
    void scan()
    {
        QSignalSpy done(controller.get(), &FastCleanViewController::scanFinished);
        controller->beginScanFile();
        ASSERT_TRUE(done.wait(10000));
    }
    // Same pattern for the clean. It needs a finished scan and the wanted selection in place
    // before the call.
    void clean()
    {
        QSignalSpy done(controller.get(), &FastCleanViewController::cleanFinished);
        controller->beginCleanFile();
        ASSERT_TRUE(done.wait(10000));
    }
    FastTypeView* row(int j) const { return controller->allListViewArr().at(j); }
    // Read back from the text, so it carries the text's rounding just as the controller's totals
    // do: "4.00 KB" gives 4000.
    qint64 rowSize(int j) const { return qint64(CommUti::volSpaceFromString(row(j)->sizeLabel->text())); }
    // The size part of the results header.
    qint64 headerSize() const
    {
        // Cuts the text before the first "垃圾": "51.00 KB垃圾被将被清理" leaves "51.00 KB". This works
        // only while the results text is shown; the texts during and after a clean do not start
        // with a size.
        const QString text = plainText(controller->totalSizeLabel);
        return qint64(CommUti::volSpaceFromString(text.left(text.indexOf(QStringLiteral("垃圾")))));
    }
    JunkTree tree;
    fake::Installed fakes{};
    QWidget window;
    std::unique_ptr<FastCleanViewController> controller;
};

TEST_F(JunkCleanScreenTest, ResultsShowFiveRowsWithTheFirstThreeTickedAndTheirSumInTheHeader)
{
    scan();
    ASSERT_EQ(controller->allListViewArr().size(), 5);
    EXPECT_TRUE(controller->detailView->isVisible());
    EXPECT_FALSE(controller->mainView->isVisible());
    EXPECT_EQ(controller->progressView->value(), 100);

    // The trash (row 3) has content but starts unticked, so it is cleaned only if the user asks
    // for it. Row 4 is empty and its box is disabled.
    const QStringList images{"checkbox-checked", "checkbox-checked", "checkbox-checked", "checkbox-unsel",
                             "checkbox-unsel-disable"};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(row(j)->checkBox->imageName(), images[j]) << j;
        EXPECT_EQ(row(j)->titleLabel->text(), controller->allTypeArr().at(j)->title);
        EXPECT_EQ(row(j)->bSelect, j <= 2) << j;
    }
    EXPECT_EQ(row(3)->sizeLabel->text(), "4.00 KB");
    EXPECT_EQ(row(4)->sizeLabel->text(), "0.00 KB");
    EXPECT_FALSE(row(4)->detailButton->isVisible());
    EXPECT_FALSE(row(4)->checkBox->isEnabled());
    EXPECT_TRUE(row(3)->detailButton->isVisible());

    // Rows, header text and the controller's total must agree: 15000 + 29000 + 7000 = 51000, with
    // the 4000 of the trash left out.
    EXPECT_EQ(headerSize(), rowSize(0) + rowSize(1) + rowSize(2));
    EXPECT_EQ(controller->totalSize(), headerSize());
    EXPECT_EQ(plainText(controller->totalSizeLabel),
              CommUti::convertVolSpace(quint64(headerSize())) + "垃圾被将被清理");
    // Colour and font size exist only in the label's HTML, so these checks read the raw text and
    // not plainText().
    EXPECT_TRUE(controller->totalSizeLabel->text().contains(
        AppAppearance::color(AppAppearance::Tone::AccentText).name()));
    EXPECT_TRUE(controller->totalSizeLabel->text().contains("font-size:20px"));
    EXPECT_TRUE(controller->cleanBut->isEnabled());
}

// Disk usage shows in the rows, the item list and the header total, and is remembered; the data
// size gives the scan's texts back.
TEST_F(JunkCleanScreenTest, TheSizeSwitchShowsDiskUsageInRowsListAndHeader)
{
    scan();
    // Kept to check at the end that switching back restores the same text.
    const QString systemText = row(0)->sizeLabel->text();
    const qint64 header = headerSize();
    QTest::mouseClick(controller->measureSwitch->button(SizeMeasure::Disk), Qt::LeftButton);
    EXPECT_EQ(fakes.defaults->values.value("Junk/SizeMeasure").toString(), "disk");
    // Disk usage depends on the file system, so the expected numbers are measured and not written
    // out. With 4096-byte blocks the 3000-byte log takes 4096 bytes.
    const quint64 log = TestEnv::diskBytes(tree.system + "/old.log.1");
    // Only the file inside crash/ is counted; the blocks of the folder itself are not part of the
    // item's size.
    const quint64 system = log + TestEnv::diskBytes(tree.system + "/crash/core dump 'x'");
    EXPECT_EQ(row(0)->sizeLabel->text(), CommUti::convertVolSpace(system));
    // The header sums the selected items' texts, as it does for the data size.
    qint64 selected = 0;
    // Every item of the first three categories starts selected, so no look at selectState is
    // needed here.
    for (int j = 0; j <= 2; ++j)
        for (const TCTreeNodePtr& item : controller->allTypeArr().at(j)->detailChildren)
            selected += qint64(CommUti::volSpaceFromString(item->size));
    EXPECT_EQ(controller->totalSize(), selected);
    // The total goes through a text once more in the header and may lose digits there: 1234560
    // would show as 1.23 MB and read back as 1230000. The expected value takes the same round
    // trip.
    EXPECT_EQ(headerSize(), qint64(CommUti::volSpaceFromString(CommUti::convertVolSpace(quint64(selected)))));
    EXPECT_NE(headerSize(), header);
    // The open list must show disk usage as well. Both rows are read because the order of the
    // items is not part of the check.
    controller->detailButtonAction(0);
    const QStringList listed{
        controller->subDetailModel->index(0, FastCleanItemModel::Size).data().toString(),
        controller->subDetailModel->index(1, FastCleanItemModel::Size).data().toString()};
    EXPECT_TRUE(listed.contains(CommUti::convertVolSpace(log))) << listed.join(' ').toStdString();
    controller->backToDetailButtonAction();

    QTest::mouseClick(controller->measureSwitch->button(SizeMeasure::Logical), Qt::LeftButton);
    EXPECT_EQ(row(0)->sizeLabel->text(), systemText);
    EXPECT_EQ(headerSize(), header);
}

TEST_F(JunkCleanScreenTest, APartlyTickedCategoryClickSelectsAllThenNone)
{
    scan();
    controller->detailButtonAction(1);
    // The argument is a row of the open item list, so detailButtonAction(1) has to come first. All
    // items start selected, so this click deselects one and leaves the category partly ticked.
    controller->clickButtonAction(0);
    controller->backToDetailButtonAction();
    EXPECT_EQ(row(1)->checkBox->imageName(), "checkbox-halfchecked");
    const qint64 partly = controller->totalSize();

    // The first click on a half-ticked box completes the selection, so the total must grow by the
    // item dropped above.
    controller->checkBoxButtonAction(1);
    EXPECT_EQ(row(1)->checkBox->imageName(), "checkbox-checked");
    EXPECT_GT(controller->totalSize(), partly);
    EXPECT_EQ(headerSize(), controller->totalSize());

    controller->checkBoxButtonAction(1);
    EXPECT_EQ(row(1)->checkBox->imageName(), "checkbox-unsel");
    // Without the applications 15000 + 7000 = 22000 remain.
    EXPECT_EQ(controller->totalSize(), rowSize(0) + rowSize(2));

    // Nothing selected anywhere: nothing to clean.
    controller->checkBoxButtonAction(0);
    controller->checkBoxButtonAction(2);
    // The trash was never ticked, so with the first three categories off the total is zero and the
    // clean button must be disabled.
    EXPECT_EQ(controller->totalSize(), 0);
    EXPECT_FALSE(controller->cleanBut->isEnabled());
    controller->checkBoxButtonAction(3); // the trash: all its items
    EXPECT_EQ(row(3)->checkBox->imageName(), "checkbox-checked");
    // The button follows the selection as a whole: the trash alone is enough to enable it.
    EXPECT_TRUE(controller->cleanBut->isEnabled());
    // An empty category cannot be ticked.
    controller->checkBoxButtonAction(4);
    EXPECT_EQ(row(4)->checkBox->imageName(), "checkbox-unsel-disable");
}

TEST_F(JunkCleanScreenTest, TheItemListTogglesItemsAndFollowsTheSelectAllRule)
{
    scan();
    controller->detailButtonAction(0);
    // The tester listens to the model from here on, so the toggles below are checked for
    // consistent signals too. In Fatal mode a violation ends the run on the spot.
    QAbstractItemModelTester tester(controller->subDetailModel,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(controller->subDetailView->isVisible());
    EXPECT_FALSE(controller->detailView->isVisible());
    EXPECT_EQ(controller->subDetailTitleLabel->text(), "系统垃圾");
    EXPECT_EQ(controller->selectTreeNode(), controller->allTypeArr().at(0));
    ASSERT_EQ(controller->subDetailModel->rowCount(), 2);
    // The column keys are read under Qt::UserRole, not under the display role.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(controller->subDetailModel->headerData(c, Qt::Horizontal, Qt::UserRole).toString(),
                  QStringList({"CheckBox", "Name", "Size"})[c]);
    EXPECT_EQ(controller->selectFileLabel->text(), "已选择2项，大小：15.00 KB");
    // The state is 0 for none, 1 for all and 2 for some of the items, as the steps below show.
    EXPECT_EQ(controller->aSelectAllState(), 1);
    EXPECT_EQ(controller->selectAllButton->imageName(), "checkbox-checked");

    // A click on a row (any column) flips the item.
    const QModelIndex first = controller->subDetailModel->index(0, FastCleanItemModel::Size);
    // The click goes to the viewport because visualRect() gives viewport coordinates. It lands in
    // the size column, which shows that the whole row toggles and not just the box.
    QTest::mouseClick(controller->subDetailTableView->viewport(), Qt::LeftButton, {},
                      controller->subDetailTableView->visualRect(first).center());
    EXPECT_EQ(controller->allTypeArr().at(0)->detailChildren.at(0)->selectState, 0);
    EXPECT_EQ(controller->aSelectAllState(), 2);
    EXPECT_EQ(controller->selectAllButton->imageName(), "checkbox-halfchecked");
    // The accessible text must follow the toggle, as a screen reader cannot see the box image.
    EXPECT_EQ(
        controller->subDetailModel->data(controller->subDetailModel->index(0, 0), Qt::AccessibleTextRole),
        "unchecked");

    controller->setAllSelectOrNoSelect(); // some -> all
    EXPECT_EQ(controller->aSelectAllState(), 1);
    controller->setAllSelectOrNoSelect(); // all -> none
    EXPECT_EQ(controller->aSelectAllState(), 0);
    // An empty selection reads "0 byte" here, while an empty category's row reads "0.00 KB".
    EXPECT_EQ(controller->selectFileLabel->text(), "已选择0项，大小：0 byte");

    // Leaving the list clears the current node and carries the new selection over to the row and
    // the total, now 29000 + 7000 = 36000.
    controller->backToDetailButtonAction();
    EXPECT_TRUE(controller->detailView->isVisible());
    EXPECT_EQ(controller->selectTreeNode(), nullptr);
    EXPECT_EQ(row(0)->checkBox->imageName(), "checkbox-unsel");
    EXPECT_EQ(controller->totalSize(), rowSize(1) + rowSize(2));
}

// How much of the trash is selected decides whether the trash itself is emptied afterwards.
struct TrashCase {
    const char* name;
    int trashSelected; // how many of the two trash items
    // True only when trashSelected covers both trash items of the tree.
    bool emptied;
};

// Adds only the parameter. The fixture is set up anew for each case, which matters because a clean
// deletes files of the tree.
class JunkCleanTrashTest : public JunkCleanScreenTest, public ::testing::WithParamInterface<TrashCase> {};

TEST_P(JunkCleanTrashTest, CleanRemovesTheSelectionAndEmptiesTheTrashOnlyWhenAllOfItWasSelected)
{
    const TrashCase& c = GetParam();
    {
        scan();
        const auto trash = controller->allTypeArr().at(3);
        // The nodes are changed directly, past the controller's actions. The expected total is
        // read only after this and after the item list was left, so that it includes them.
        for (int k = 0; k < c.trashSelected; ++k)
            trash->detailChildren.at(k)->selectState = 1;
        // The second trash item is the one that stays unless both are selected. Its path is taken
        // now because cleaned items leave the list.
        const QString keptTrashItem = trash->detailChildren.at(1)->path;
        controller->detailButtonAction(1);
        controller->clickButtonAction(1); // keep one application item
        const QString keptAppItem = controller->allTypeArr().at(1)->detailChildren.at(1)->path;
        controller->backToDetailButtonAction();
        const qint64 expected = controller->totalSize();

        // Two system items, one application item and one mail item make 4, plus the selected trash
        // items: 4, 5 or 6 in the three cases.
        int selected = 0;
        for (const auto& category : controller->allTypeArr())
            for (const auto& item : category->detailChildren)
                selected += item->selectState == 1 ? 1 : 0;

        // The capture and the spies must exist before the clean starts, or its first log lines and
        // reports would be missed.
        Log::Capture log;
        QSignalSpy done(controller.get(), &FastCleanViewController::cleanFinished);
        QSignalSpy progress(controller.get(), &FastCleanViewController::cleanProgress);
        controller->beginCleanFile();
        // No event loop has run since beginCleanFile(), so these checks see the state that the
        // call itself set up: input locked, counter at zero.
        EXPECT_FALSE(controller->isCanClick());
        EXPECT_EQ(plainText(controller->totalSizeLabel), "清理垃圾文件，请稍候...");
        EXPECT_EQ(controller->cleanProgressLabel->text(),
                  QStringLiteral("已清理0/%1项，0.00 KB").arg(selected));
        EXPECT_TRUE(controller->cleanProgressLabel->isVisible());
        EXPECT_FALSE(controller->cleanBut->isEnabled());
        EXPECT_FALSE(controller->backHomeButton->isEnabled());
        for (int j = 0; j < 5; ++j) {
            EXPECT_FALSE(row(j)->checkBox->isEnabled());
            // Only rows with something selected show the busy sign. Row 3 depends on the case, and
            // row 4 has nothing to clean.
            EXPECT_EQ(row(j)->loadingView->isVisible(), j <= 2 || (j == 3 && c.trashSelected > 0)) << j;
        }
        ASSERT_TRUE(done.wait(10000));

        EXPECT_TRUE(controller->isCanClick());
        EXPECT_EQ(controller->cleanTotalSize(), expected);
        EXPECT_EQ(plainText(controller->totalSizeLabel),
                  "已经从您的Mac中清理" + CommUti::convertVolSpace(quint64(expected)) + "垃圾文件。");
        // Live counts: one report per selected item, in order, the bytes growing to the total.
        ASSERT_EQ(progress.size(), selected + 1);
        // One report more than there are items, because the first one announces zero: 4 items give
        // 5 reports, numbered 0 to 4. The arguments are the items done, the items in all and the
        // bytes so far.
        qint64 bytes = 0;
        for (int k = 0; k <= selected; ++k) {
            EXPECT_EQ(progress.at(k).at(0).toInt(), k);
            EXPECT_EQ(progress.at(k).at(1).toInt(), selected);
            // Not strictly greater, since the first report is compared with the starting value of
            // zero.
            EXPECT_GE(progress.at(k).at(2).toLongLong(), bytes);
            bytes = progress.at(k).at(2).toLongLong();
        }
        EXPECT_EQ(bytes, expected);
        EXPECT_FALSE(controller->cleanProgressLabel->isVisible());
        EXPECT_TRUE(controller->totalSizeLabel->text().contains(
            AppAppearance::color(AppAppearance::Tone::AccentText).name()));
        EXPECT_TRUE(controller->totalSizeLabel->text().contains("font-size:14px"));
        EXPECT_TRUE(controller->completedLabel->isVisible());
        EXPECT_TRUE(controller->backHomeButton->isEnabled());
        // The button stays off in the done state although an application item is still listed; a
        // click on a check box brings it back, as checked further down.
        EXPECT_FALSE(controller->cleanBut->isEnabled());
        for (int j = 0; j < 5; ++j)
            EXPECT_FALSE(row(j)->loadingView->isVisible()) << j;

        EXPECT_FALSE(QFile::exists(tree.system + "/old.log.1"));
        // The folder was the item, so the folder itself must go and not just the file in it.
        EXPECT_FALSE(QFile::exists(tree.system + "/crash"));
        EXPECT_FALSE(QFile::exists(tree.mail + "/attachment.pdf"));
        EXPECT_TRUE(QFile::exists(keptAppItem));
        EXPECT_EQ(row(0)->sizeLabel->text(), "0.00 KB");
        EXPECT_EQ(row(0)->checkBox->imageName(), "checkbox-unsel-disable");
        // The cleaned item left the list and the deselected one stays, so the row is unticked but
        // not disabled like the emptied row 0.
        EXPECT_EQ(controller->allTypeArr().at(1)->detailChildren.size(), 1);
        EXPECT_EQ(row(1)->checkBox->imageName(), "checkbox-unsel");
        EXPECT_EQ(QFile::exists(keptTrashItem), c.trashSelected < 2);

        // The log entry serves as the sign that the trash itself was emptied, which must not
        // happen while an item is left in it.
        EXPECT_EQ(log.contains("JINLAI"), c.emptied);
        if (c.emptied) {
            // Emptying the trash may still be running when cleanFinished arrives, so the records
            // are polled for and not checked once.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(tree.trash + "/info/one.txt.trashinfo") &&
                                         !QFile::exists(tree.trash + "/info/two.txt.trashinfo"),
                                     10000);
            // Only the ".trashinfo" records go. Another file in info/ and the files/ folder itself
            // must remain.
            EXPECT_TRUE(QFile::exists(tree.trash + "/info/notes.txt"));
            EXPECT_TRUE(QDir(tree.trash + "/files").exists());
        } else {
            EXPECT_TRUE(QFile::exists(tree.trash + "/info/two.txt.trashinfo"));
        }

        // A check box click leaves the done state; back home shows the scan button again.
        controller->checkBoxButtonAction(1);
        EXPECT_FALSE(controller->completedLabel->isVisible());
        EXPECT_TRUE(controller->cleanBut->isEnabled());
        controller->backHomeButtonAction();
        EXPECT_TRUE(controller->mainView->isVisible());
        EXPECT_TRUE(controller->scanBut->isVisible());
        EXPECT_FALSE(controller->scanView->isVisible());
    }
}

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores, and each must be unique.
INSTANTIATE_TEST_SUITE_P(TrashSelection, JunkCleanTrashTest,
                         ::testing::Values(TrashCase{"none", 0, false}, TrashCase{"oneOfTwo", 1, false},
                                           TrashCase{"all", 2, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JunkCleanScreenTest, AnItemThatCannotBeRemovedStaysListedSelectedAndUncounted)
{
    scan();
    // Only nativePath changes below, and it still leads to the same file, so the refusal comes
    // from the form of the path and not from a missing file. The path and title stay usable for
    // the checks.
    const TCTreeNodePtr stuck = controller->allTypeArr().at(1)->detailChildren.at(0);
    // A path both removal stages refuse (a ".." component).
    stuck->nativePath = QFile::encodeName(tree.apps + "/../apps/" + stuck->title);
    const qint64 selected = controller->totalSize();

    clean();
    // The stuck item must not be counted as cleaned, so the expected total is the selection less
    // its size, read from its text as the totals are.
    EXPECT_EQ(controller->cleanTotalSize(), selected - qint64(CommUti::volSpaceFromString(stuck->size)));
    EXPECT_EQ(controller->allTypeArr().at(1)->detailChildren, QList<TCTreeNodePtr>{stuck});
    EXPECT_EQ(stuck->selectState, 1);
    EXPECT_TRUE(QFileInfo::exists(stuck->path));
    EXPECT_EQ(row(1)->sizeLabel->text(), stuck->size);
    // The row's box is drawn unticked after the clean, while the node itself keeps its selected
    // state.
    EXPECT_EQ(row(1)->checkBox->imageName(), "checkbox-unsel");
    // isVisibleTo() asks whether the button would show if the row did, without depending on the
    // row's own visibility.
    EXPECT_TRUE(row(1)->detailButton->isVisibleTo(row(1)));
}

// Everything below folder (names, kinds, sizes, contents, link targets), links not followed.
QByteArray treeChecksum(const QString& folder)
{
    // Paths go into the hash in full, so two checksums can be compared only for the same folder.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The Hidden and System filters bring in dot files and broken links. Without the
    // FollowSymlinks flag a linked folder is listed but not entered.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList entries;
    while (it.hasNext())
        entries << it.next();
    // Directory order is not fixed; without sorting, an unchanged tree could give another
    // checksum.
    entries.sort();
    for (const QString& path : entries) {
        const QFileInfo info(path);
        // The zero byte ends the name. Without it, "a" holding "bc" and "ab" holding "c" would
        // hash alike.
        hash.addData(QFile::encodeName(path) + '\0');
        // Must be asked before isFile(), which follows a link and answers for its target.
        if (info.isSymLink()) {
            hash.addData(QFile::encodeName(info.symLinkTarget()));
        } else if (info.isFile()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            hash.addData(file.readAll());
        }
    }
    return hash.result();
}

// lstat() looks at the link itself, so a link counts as present even when its target is gone.
// QFile::exists() would answer for the target.
bool linkPresent(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// A link found in a cache, as an entry or where a rule expects a folder, is junk only as the link:
// the clean removes it and leaves what it points to as it was.
TEST_F(JunkCleanScreenTest, ALinkInACacheIsRemovedAsALinkAndItsTargetStaysIntact)
{
    const QString outside = tree.root + "/outside", offline = tree.root + "/lunarclient/offline/";
    TestEnv::writeSizedFile(outside + "/precious.txt", 5000);
    TestEnv::writeSizedFile(outside + "/deeper/more.txt", 6000);
    // A neighbour of the linked Log folder that no rule covers, so it must survive the clean.
    TestEnv::writeSizedFile(offline + "1.8/natives/keep", 10);
    ASSERT_TRUE(TestEnv::symlink(outside, tree.apps + "/link to outside"));
    ASSERT_TRUE(TestEnv::symlink(outside, offline + "1.8/Log"));
    // The third value is the length in bytes of the path up to and including "offline/", which
    // sets "1.8/Log" apart as the part below it. It is measured on the encoded name because the
    // path is stored as bytes.
    fakes.junkLocations->categories[1] = {
        {QFile::encodeName(tree.apps), JunkLocation::Folder},
        {QFile::encodeName(offline + "1.8/Log"), JunkLocation::Folder, QFile::encodeName(offline).size()},
    };
    // Taken before the scan, so that a change made by the scan would show as well.
    const QByteArray before = treeChecksum(outside);

    scan();
    QStringList items;
    for (const TCTreeNodePtr& item : controller->allTypeArr().at(1)->detailChildren)
        items << item->title;
    items.sort();
    // "Log" stands for the link and not for the files behind it. Sorting goes by character code:
    // the capital comes first, and the newline sorts before the space.
    EXPECT_EQ(items, (QStringList{"Log", "cache\nnewline", "cache a", "link to outside"}));
    clean();

    EXPECT_EQ(treeChecksum(outside), before);
    EXPECT_FALSE(linkPresent(tree.apps + "/link to outside"));
    EXPECT_FALSE(linkPresent(offline + "1.8/Log"));
    EXPECT_TRUE(QFile::exists(offline + "1.8/natives/keep"));
    EXPECT_TRUE(controller->allTypeArr().at(1)->detailChildren.isEmpty());
}

// Whoever can write below a place of the table can swap a folder there for a link between the
// scan and the clean: the clean then leaves the items below it alone.
TEST_F(JunkCleanScreenTest, AFolderSwappedForALinkAfterTheScanIsNotFollowedByTheClean)
{
    const QString offline = tree.root + "/lunarclient/offline/", outside = tree.root + "/outside";
    TestEnv::writeSizedFile(offline + "1.8/Log/latest.log", 3000);
    // The outside folder has the same Log/latest.log below it, so after the swap the scanned path
    // leads to a real file there. A clean that followed the link would delete that file.
    TestEnv::writeSizedFile(outside + "/Log/latest.log", 5000);
    fakes.junkLocations->categories[1] = {
        {QFile::encodeName(offline + "1.8/Log"), JunkLocation::Folder, QFile::encodeName(offline).size()},
    };
    scan();
    // value(0) gives a null node for an empty list, which the next line turns into a plain test
    // failure.
    const TCTreeNodePtr item = controller->allTypeArr().at(1)->detailChildren.value(0);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, offline + "1.8/Log/latest.log");

    // The parent folder is swapped and not Log itself, so looking only at the last part of the
    // path would not notice the link.
    ASSERT_TRUE(QDir().rename(offline + "1.8", offline + "1.8-moved"));
    ASSERT_TRUE(TestEnv::symlink(outside, offline + "1.8"));
    const QByteArray before = treeChecksum(outside);
    // The item cannot be removed, so its size is taken off the expected total up front.
    const qint64 expected = controller->totalSize() - qint64(CommUti::volSpaceFromString(item->size));
    clean();

    EXPECT_EQ(treeChecksum(outside), before);
    EXPECT_EQ(controller->allTypeArr().at(1)->detailChildren, QList<TCTreeNodePtr>{item});
    EXPECT_EQ(item->selectState, 1);
    EXPECT_EQ(controller->cleanTotalSize(), expected);
    // The real file, now under the moved folder, is untouched as well: the clean does not go
    // looking for it.
    EXPECT_TRUE(QFile::exists(offline + "1.8-moved/Log/latest.log"));
}

TEST_F(JunkCleanScreenTest, StopDuringTheFirstCategoryStillGivesFiveRows)
{
    auto gated = std::make_unique<GatedJunkLocations>();
    // The platform takes ownership below; the plain pointer is kept so the test can watch and
    // release the gate.
    GatedJunkLocations* table = gated.get();
    tree.install(table);
    platform::current().setJunkLocations(std::move(gated));

    QSignalSpy done(controller.get(), &FastCleanViewController::scanFinished);
    controller->beginScanFile();
    EXPECT_FALSE(controller->scanBut->isVisible());
    EXPECT_TRUE(controller->scanView->isVisible());
    // Runs the event loop until the scan's thread stands in category 1; by then category 0 is
    // done.
    QTRY_VERIFY_WITH_TIMEOUT(table->reached.load(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!controller->pathLabel->text().isEmpty(), 10000); // coalesced, but shown
    // The scan must not hold a thread of Qt's global pool: painting waits on that pool. (Painting
    // itself runs short tasks there, so the pool's count of busy threads proves nothing.)
    EXPECT_FALSE(table->onGlobalPool.load());
    window.grab(); // paints while the scan is held
    // Stop must come before the release. The other way round, the scan could run on through the
    // later categories before it saw the stop.
    controller->stopButtonAction();
    table->release.release();
    ASSERT_TRUE(done.wait(10000));

    ASSERT_EQ(controller->allListViewArr().size(), 5);
    EXPECT_EQ(row(0)->sizeLabel->text(), "15.00 KB");
    // Categories that were not scanned still get a row, shown as empty and disabled, so code that
    // indexes five rows keeps working.
    for (int j = 1; j < 5; ++j) {
        EXPECT_EQ(row(j)->sizeLabel->text(), "0.00 KB") << j;
        EXPECT_EQ(row(j)->checkBox->imageName(), "checkbox-unsel-disable") << j;
    }
    EXPECT_TRUE(controller->detailView->isVisible());
}

TEST_F(JunkCleanScreenTest, ANewScanReplacesThePreviousResults)
{
    scan();
    controller->backHomeButtonAction();
    scan();
    EXPECT_EQ(controller->allListViewArr().size(), 5);
    // Counts the widgets in the view and not the controller's list: rows left over from the first
    // scan would make ten.
    EXPECT_EQ(controller->detailView->findChildren<FastTypeView*>().size(), 5);
}

TEST_F(JunkCleanScreenTest, MissingAccessShowsTheWindowOncePerScanThenScans)
{
    // Overrides just the access answer and leaves the rest to the base class.
    class DeniedAccess : public platform::NoJunkCleanup {
    public:
        AccessStatus fullDiskAccessStatus() const override { return AccessStatus::Denied; }
    };
    platform::current().setJunkCleanup(std::make_unique<DeniedAccess>());
    // Together these answers make the system version 10.15.0.
    fakes.system->gestaltAnswers[platform::fourCC("sys1")] = 10;
    fakes.system->gestaltAnswers[platform::fourCC("sys2")] = 15;
    fakes.system->gestaltAnswers[platform::fourCC("sys3")] = 0;

    // One signal is expected for each scan, so the spy spans both.
    QSignalSpy shown(controller.get(), &FastCleanViewController::accessWindowShown);
    // The user closes the window as soon as it is up.
    std::function<void()> closeWhenShown = [&closeWhenShown] {
        // The signal can come before the window is active, so this tries again every 10 ms until
        // there is a modal window to close. Without it scan() would stay stuck behind the window.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
        else
            QTimer::singleShot(10, closeWhenShown);
    };
    QObject::connect(controller.get(), &FastCleanViewController::accessWindowShown, controller.get(),
                     [&closeWhenShown] { QTimer::singleShot(0, closeWhenShown); });
    scan();
    // scan() has passed its own wait by now, so the scan went through although access is still
    // denied.
    EXPECT_EQ(shown.size(), 1);
    controller->backHomeButtonAction();
    scan();
    // The window comes again with the next scan; having been shown once is not remembered.
    EXPECT_EQ(shown.size(), 2);
}

// The macOS flavour on a system root: every selected item goes, names that are not UTF-8
// included, and the trash command runs once, after the trash items were removed.
TEST(JunkCleanMacTest, CleaningEverythingOnAMacRootRemovesTheItemsAndRunsTheTrashCommandOnce)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root", bin = dir.path() + "/bin", record = dir.path() + "/sudo.log";
    QDir().mkpath(root);
    QDir().mkpath(dir.path() + "/tmp");
    // The environment belongs to the whole process, so the old values are kept and put back at the
    // end for later tests.
    const QByteArray user = qgetenv("USER"), tmp = qgetenv("TMPDIR");
    qputenv("USER", MacJunkFixture::kUser);
    qputenv("TMPDIR", QFile::encodeName(dir.path() + "/tmp"));
    {
        // The inner scope makes the controller, the window and the fixture go away before the
        // environment and the platform are changed back.
        MacJunkFixture fixture(root);
        // A fake sudo that appends its arguments as one line per call, so a second run of the
        // trash command would show as a second line.
        TestEnv::writeScript(bin, "sudo", "echo \"$*\" >> '" + QFile::encodeName(record) + "'\n");
        auto p = platform::makeMacPlatform(root);
        p->setWorkspace(std::make_unique<fake::Workspace>());
        p->setCommands(std::make_unique<platform::CommandPath>(QStringList{bin}));
        platform::Platform::install(std::move(p));

        QWidget window;
        auto controller = std::make_unique<FastCleanViewController>(&window);
        QSignalSpy scanned(controller.get(), &FastCleanViewController::scanFinished);
        controller->beginScanFile();
        ASSERT_TRUE(scanned.wait(10000));
        // The first three categories start ticked; these two clicks add the others, so everything
        // is selected.
        controller->checkBoxButtonAction(3);
        controller->checkBoxButtonAction(4);
        QSignalSpy cleaned(controller.get(), &FastCleanViewController::cleanFinished);
        controller->beginCleanFile();
        ASSERT_TRUE(cleaned.wait(10000));

        for (int k = 0; k < 5; ++k)
            for (const QString& item : fixture.expected[k].keys())
                EXPECT_FALSE(QFileInfo::exists(item)) << item.toStdString();
        // A QString cannot carry this name faithfully, so the check uses the raw bytes. A result
        // other than zero means the item is gone.
        struct stat st {};
        EXPECT_NE(lstat(fixture.nonUtf8ItemBytes.constData(), &st), 0);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(controller->allListViewArr().at(k)->sizeLabel->text(), "0.00 KB") << k;
        // The trash command runs on after the clean; the controller waits for it when it goes.
        controller.reset();
        QFile log(record);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // A shell passes a pattern that matches nothing on as it stands. The literal "*" therefore
        // proves that the trash items were already gone when the command ran.
        EXPECT_EQ(log.readAll(),
                  "rm -rf " + QFile::encodeName(fixture.home) + "/.Trash/*\n"); // nothing left to match
    }
    qputenv("USER", user);
    qputenv("TMPDIR", tmp);
    // Replaces the macOS platform, whose root folder goes away with this test.
    fake::installPlatform();
}

// The shell refuses every tool switch while the junk clean runs.
TEST(JunkCleanShellTest, ToolSwitchingIsRefusedWhileCleaning)
{
    // The shared ViewMan outlives a single test, so it is reset before the shell is built.
    ViewMan::resetShared();
    JunkTree tree;
    fake::Installed fakes = fake::installPlatform();
    tree.install(fakes.junkLocations);
    // The delegate is made after the tree and the platform, and its two start calls follow in the
    // order of an application launch; the tool controllers are asked for only after them.
    auto delegate = std::make_unique<AppDelegate>();
    delegate->awakeFromNib();
    delegate->applicationDidFinishLaunching();
    auto* junk = dynamic_cast<FastCleanViewController*>(delegate->controller(0));
    ASSERT_NE(junk, nullptr);
    // Sends a real mouse click to a cell on the left, so the refusal is tested along the path a
    // user takes.
    auto click = [&](int cell) {
        QTest::mouseClick(delegate->leftViewCtl()->cellObjs().at(cell)->CellCtl->view(), Qt::LeftButton, {},
                          QPoint(20, 10));
    };

    QSignalSpy scanned(junk, &FastCleanViewController::scanFinished);
    junk->beginScanFile();
    ASSERT_TRUE(scanned.wait(10000));
    QSignalSpy cleaned(junk, &FastCleanViewController::cleanFinished);
    junk->beginCleanFile();
    // The end of the clean reaches the UI thread only through the event loop, which nothing
    // below runs: the clean is still on.
    EXPECT_FALSE(ViewMan::returnViewMan()->checkCanClick(3));
    // The click must change nothing: the junk view stays and tool 3 stays hidden.
    click(3);
    EXPECT_TRUE(junk->getView()->isVisible());
    EXPECT_FALSE(delegate->controller(3)->getView()->isVisible());

    // Waiting runs the event loop, which delivers the end of the clean; the same query and the
    // same click must then succeed.
    ASSERT_TRUE(cleaned.wait(10000));
    EXPECT_TRUE(ViewMan::returnViewMan()->checkCanClick(3));
    click(3);
    EXPECT_FALSE(junk->getView()->isVisible());
    EXPECT_FALSE(delegate->controller(3)->getView()->isHidden());
}

} // namespace

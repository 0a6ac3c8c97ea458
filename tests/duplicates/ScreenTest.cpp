// The duplicate finder's screen, offscreen: check rules, categories, removal, pages.

#include "DupFixture.h"

#include "common/CommUti.h"
#include "common/TrashPreference.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxPlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/duplicates/DuplicateOutlineModel.h"
#include "tools/duplicates/DuplicateViewController.h"
#include "tools/duplicates/SameFileDeleteViewController.h"
#include "widgets/SelectAllButton.h"
#include "widgets/SizeMeasureSwitch.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using DupFixture::put;
using State = TriStateSelection::State;

namespace {

// Gives each test its own module and temporary folder, with the dialogs replaced by callbacks:
// questions and messages are recorded in lists, a question gets the value of `answer`, and the
// removal confirmation is accepted without asking. Tests that must see a refusal rely on `answer`
// starting as false.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_module = std::make_unique<DuplicateViewController>(nullptr);
        // A borrowed pointer, usable just as long as m_module lives.
        screen = m_module->screen();
        screen->setDelays(0, 0, 0);
        screen->setAsker([this](const QString& q) {
            questions << q;
            return answer;
        });
        screen->setConfirmRemoval([] { return true; });
        screen->setInformer([this](const QString& m) { messages << m; });
        // Checks the model's signals and indexes while the tests change it. In Fatal mode an
        // inconsistency aborts the whole test program instead of failing one expectation.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            screen->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        m_module->getView()->resize(760, 560);
    }

    // The order matters: the tester watches the screen's model, so it goes first; the view has to
    // be fetched while the module still exists, and is deleted by hand after it.
    void TearDown() override
    {
        m_tester.reset();
        QWidget* view = m_module->getView();
        m_module.reset();
        delete view;
    }

    QString root() const { return m_dir.path(); }

    // Starts a search and runs the event loop until it ends, for at most 20 seconds. On a timeout
    // the ASSERT leaves just this helper, so the calling test goes on with the failure recorded.
    void search(const QString& folder)
    {
        screen->searchFolder(folder);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isSearchFinished(); }, 20000));
    }

    // The cast is unchecked: the module's view has to be the QStackedWidget that holds the start,
    // progress and result pages.
    QWidget* currentPage() const
    {
        return static_cast<QStackedWidget*>(m_module->getView())->currentWidget();
    }

    static SimpleNodeData* d(const TreeNode::Ptr& n) { return simpleData(n); }

    QTemporaryDir m_dir;
    std::unique_ptr<DuplicateViewController> m_module;
    SameFileDeleteViewController* screen = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    // Both lists grow during a test and are not cleared between steps, so a comparison with a
    // whole list also proves that nothing else was asked or told before.
    QStringList questions, messages;
    bool answer = false;
};

} // namespace

TEST_F(ScreenTest, GroupClickChecksAllButTheLastCopyAndTheLastCopyNeedsAQuestion)
{
    for (const char* name : {"a/one.txt", "b/two.txt", "c/three.txt"})
        put(root(), name, "the same text");
    search(root());
    EXPECT_EQ(currentPage(), screen->detailView());
    ASSERT_EQ(screen->treeData()->numberOfChildren(), 1);
    const TreeNode::Ptr group = screen->treeData()->firstChild();
    const QList<TreeNode::Ptr> leaves = group->children();
    ASSERT_EQ(leaves.size(), 3);

    // On a leaf selectNum is 0 or 1. On a group it is a state, not a count: 0 for no copy ticked,
    // 1 for all, 2 for some; the count is in showSelectNumStr.
    screen->clickCheckbox(group);
    EXPECT_EQ(d(leaves[0])->selectNum, 1);
    EXPECT_EQ(d(leaves[1])->selectNum, 1);
    EXPECT_EQ(d(leaves[2])->selectNum, 0);
    EXPECT_EQ(d(group)->showSelectNumStr, "2/3");
    EXPECT_EQ(d(group)->selectNum, 2);
    EXPECT_EQ(screen->selectAllState(), State::Some);
    EXPECT_EQ(screen->allSelectNumArr(), (QList<TreeNode::Ptr>{leaves[0], leaves[1]}));
    EXPECT_TRUE(screen->removeButton()->isEnabled());
    EXPECT_TRUE(screen->summaryText().endsWith("在全部中选择了2个文件."))
        << screen->summaryText().toStdString();

    // Ticking the third leaf would leave no copy, so the screen asks first. With "no" the click
    // changes nothing and the group stays at 2/3.
    answer = false;
    screen->clickCheckbox(leaves[2]);
    EXPECT_EQ(questions, QStringList{"您确定要删除所有重复文件吗？"});
    EXPECT_EQ(d(group)->showSelectNumStr, "2/3");
    EXPECT_EQ(d(leaves[2])->selectNum, 0);

    answer = true;
    screen->clickCheckbox(leaves[2]);
    EXPECT_EQ(d(group)->showSelectNumStr, "3/3");
    EXPECT_EQ(d(group)->selectNum, 1);
    EXPECT_EQ(screen->selectAllState(), State::All);

    screen->clickCheckbox(leaves[0]); // one unchecked again
    EXPECT_EQ(d(group)->showSelectNumStr, "2/3");
    EXPECT_EQ(d(group)->selectNum, 2);

    // A click on a partly ticked group clears it instead of completing it; from 0/3 the same click
    // gave 2/3.
    screen->clickCheckbox(group); // some checked: all off
    EXPECT_EQ(d(group)->showSelectNumStr, "0/3");
    EXPECT_TRUE(screen->allSelectNumArr().isEmpty());
    EXPECT_FALSE(screen->removeButton()->isEnabled());
    EXPECT_EQ(screen->selectAllState(), State::None);

    // Select-all follows the group rule and spares one copy, so with this single group it ends at
    // 2 of 3 and the state is Some, not All.
    screen->setAllSelectOrNoSelect(true);
    EXPECT_EQ(screen->allSelectNumArr().size(), 2);
    EXPECT_EQ(screen->selectAllState(), State::Some);
    screen->setAllSelectOrNoSelect(false);
    EXPECT_TRUE(screen->allSelectNumArr().isEmpty());
}

// Disk usage: the size column, the category tool tips and the removal summary tell the space the
// copies free; a copy whose file keeps another name frees nothing.
TEST_F(ScreenTest, TheSizeSwitchShowsTheDiskSpaceTheCopiesFree)
{
    const QByteArray content(10000, 'c');
    const QString one = put(root(), "s/a/one.txt", content);
    const QString two = put(root(), "s/b/two.txt", content);
    // The second name lies outside the searched folder "s", so the search doesn't list it, yet it
    // keeps the blocks of two.txt in use after that copy is removed.
    ASSERT_TRUE(TestEnv::hardLink(two, root() + "/elsewhere/kept.txt"));
    search(root() + "/s");
    ASSERT_EQ(screen->treeData()->numberOfChildren(), 1);
    const TreeNode::Ptr group = screen->treeData()->firstChild();
    // This index is read again after each switch, so the switch must update the row in place and
    // not rebuild the model.
    const QModelIndex groupRow = screen->model()->indexOf(group.get(), DuplicateOutlineModel::FileSize);
    EXPECT_EQ(groupRow.data().toString(), CommUti::convertVolSpace(20000));
    // Ticked before the switch, so the two summaries describe the same selection and can differ
    // only by the measure.
    screen->clickCheckbox(group);
    const QString logicalSummary = screen->removalSummary();

    QTest::mouseClick(screen->measureSwitch()->button(SizeMeasure::Disk), Qt::LeftButton);
    // Just one.txt's blocks count: two.txt has its other name. The logical size counts both
    // copies, 2 x 10000 = 20000.
    const quint64 freed = TestEnv::diskBytes(one);
    EXPECT_EQ(groupRow.data().toString(), CommUti::convertVolSpace(freed));
    EXPECT_EQ(screen->detailView()->findChild<QPushButton*>("segment0")->toolTip(),
              CommUti::convertVolSpace(freed));
    EXPECT_NE(screen->removalSummary(), logicalSummary);

    // Back to the data size, also for the tests that follow in this binary (the choice is kept).
    QTest::mouseClick(screen->measureSwitch()->button(SizeMeasure::Logical), Qt::LeftButton);
    EXPECT_EQ(groupRow.data().toString(), CommUti::convertVolSpace(20000));
    EXPECT_EQ(screen->removalSummary(), logicalSummary);
}

TEST_F(ScreenTest, GroupsArePlacedByTheirLowerCasedExtension)
{
    struct Case {
        const char* name;
        int fileType;
    };
    // photo.JPG lands in 5 through lower-casing. Category 6 takes what fits no other one, here
    // a.tar.gz and README, which has no extension.
    const Case cases[] = {{"photo.JPG", 5}, {"a.tar.gz", 6}, {"report.pdf", 1}, {"song.mp3", 2},
                          {"film.mkv", 3},  {"pack.zip", 4}, {"README", 6}};
    for (const Case& c : cases) {
        // The name is part of the content, so files pair up only with their namesake: seven pairs,
        // and with the bundle pair below eight groups.
        put(root(), QStringLiteral("x/%1").arg(c.name), QByteArray("x-") + c.name);
        put(root(), QStringLiteral("y/%1").arg(c.name), QByteArray("x-") + c.name);
    }
    put(root(), "p/Tool.app/Contents/f", "bundle");
    put(root(), "q/Tool.app/Contents/f", "bundle");
    search(root());

    const QList<TreeNode::Ptr> all = screen->allTreeNode()->children();
    ASSERT_EQ(all.size(), 8);
    for (const TreeNode::Ptr& group : all) {
        const QString name = d(group)->name;
        int expected = 6; // the bundle group ("APP")
        for (const Case& c : cases)
            if (name == QLatin1String(c.name))
                expected = c.fileType;
        EXPECT_EQ(d(group)->fileType, expected) << name.toStdString();
        EXPECT_TRUE(d(group)->Mark);
        EXPECT_GE(screen->categoryTree(expected)->indexOfChild(group), 0) << name.toStdString();
        // A group is listed in two trees but has one parent pointer, and that names the category
        // tree. Code that starts from allTreeNode can't find its way back through nodeParent.
        EXPECT_EQ(group->nodeParent(), screen->categoryTree(expected));
    }
    // README, a.tar.gz and the bundle group.
    EXPECT_EQ(screen->categoryTree(6)->numberOfChildren(), 3);

    screen->segmentSelect(5);
    EXPECT_EQ(screen->treeData(), screen->categoryTree(5));
    EXPECT_TRUE(screen->summaryText().startsWith("“Pictures”中有2个文件"))
        << screen->summaryText().toStdString();
    screen->segmentSelect(2); // the videos segment shows category 3
    EXPECT_EQ(screen->treeData(), screen->categoryTree(3));
    screen->segmentSelect(0);
    // Eight groups of two copies make 16; a bundle counts as one file, whatever it contains.
    EXPECT_TRUE(screen->summaryText().startsWith(
        QStringLiteral("“%1”中有16个文件").arg(QFileInfo(root()).fileName())));
}

TEST_F(ScreenTest, RemovalThatLeavesOneCopyDropsTheGroupFromBothTrees)
{
    QStringList paths;
    for (const char* name : {"a/p.png", "b/p.png", "c/p.png"})
        paths << put(root(), name, "picture bytes");
    put(root(), "k1.txt", "kept pair");
    put(root(), "k2.txt", "kept pair");
    search(root());
    // The removal starts from the pictures category, so the tree of all groups is not on screen
    // and still has to be updated.
    screen->segmentSelect(5);
    ASSERT_EQ(screen->treeData()->numberOfChildren(), 1);
    const TreeNode::Ptr group = screen->treeData()->firstChild();
    // Ticks two of the three pictures. One copy is no duplicate any more, so the whole group has
    // to go, not just the two removed leaves.
    screen->clickCheckbox(group);
    screen->removeBtnClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));

    EXPECT_EQ(screen->categoryTree(5)->numberOfChildren(), 0);
    EXPECT_EQ(screen->allTreeNode()->indexOfChild(group), -1);
    EXPECT_EQ(screen->allTreeNode()->numberOfChildren(), 1); // the text pair
    int left = 0;
    // Counts the survivors without naming one, since the order of the leaves decides which copy
    // stays.
    for (const QString& p : paths)
        left += QFile::exists(p) ? 1 : 0;
    EXPECT_EQ(left, 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(screen->allSelectNumArr().isEmpty());
}

TEST_F(ScreenTest, AFailedRemovalKeepsTheCopyTellsTheUserAndClearsTheChecks)
{
    for (const char* name : {"a/m.txt", "b/m.txt", "c/m.txt"})
        put(root(), name, "three copies");
    search(root());
    const TreeNode::Ptr group = screen->treeData()->firstChild();
    screen->clickCheckbox(group);
    // "three copies" is 12 bytes: the confirmation concerns two of them.
    EXPECT_EQ(screen->removalSummary(), "共2项，大小：0.02 KB");
    // Read before the removal, because the ticks are cleared afterwards and the list would then be
    // empty.
    const QByteArray failing = d(screen->allSelectNumArr().first())->rawPath;
    QList<QByteArray> asked;
    // Stands in for the real removal: it refuses the first ticked path and really deletes the
    // other, so the screen has to handle a mixed result.
    screen->setRemover([&](const QByteArray& path) {
        asked << path;
        return path != failing && QFile::remove(QFile::decodeName(path));
    });
    screen->removeBtnClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));

    // Both paths were tried, so the failure of the first did not stop the run.
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(messages, QStringList{"某些需要管理员权限的文件无法删除！"});
    // Of three copies one went. The refused one and the one that was not ticked remain, which is
    // still a group, now without ticks.
    ASSERT_EQ(group->numberOfChildren(), 2);
    EXPECT_EQ(d(group)->showSelectNumStr, "0/2");
    EXPECT_EQ(d(group)->selectNum, 0);
    EXPECT_TRUE(screen->allSelectNumArr().isEmpty());
    EXPECT_TRUE(QFile::exists(QFile::decodeName(failing)));
    // The 12 bytes deleted show as 0.01 KB, against 0.02 KB for the 24 bytes that were confirmed.
    EXPECT_EQ(screen->selectAllState(), State::None);
    // Only what really went counts as freed.
    EXPECT_EQ(screen->freedText(), "已删除1项，释放0.01 KB磁盘空间。");
}

TEST_F(ScreenTest, SortingReversesOnTheSameColumn)
{
    put(root(), "s1", "aa");
    put(root(), "s2", "aa");
    put(root(), "b1", "bbbb");
    put(root(), "b2", "bbbb");
    search(root());
    screen->outlineViewDidClickTableColumn(DuplicateOutlineModel::FileSize);
    // The sort key is the group's total, not the size of one copy: 2 x 2 = 4 for the "aa" pair and
    // 2 x 4 = 8 for the "bbbb" pair. The first click on a column sorts ascending.
    EXPECT_EQ(d(screen->treeData()->firstChild())->fileSize, 4u);
    EXPECT_EQ(screen->outline()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    screen->outlineViewDidClickTableColumn(DuplicateOutlineModel::FileSize);
    EXPECT_EQ(d(screen->treeData()->firstChild())->fileSize, 8u);
    EXPECT_EQ(screen->outline()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Another column starts ascending again and doesn't inherit the descending order of the one
    // before.
    screen->outlineViewDidClickTableColumn(DuplicateOutlineModel::NameColumn);
    EXPECT_EQ(screen->outline()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    EXPECT_EQ(screen->outline()->header()->sortIndicatorSection(), int(DuplicateOutlineModel::NameColumn));

    if (qEnvironmentVariableIsSet("BRINDLE_DUP_SHOT")) { // a picture of the results page, to look at
        screen->clickCheckbox(screen->treeData()->firstChild());
        screen->outline()->expandAll();
        m_module->getView()->grab().save(qEnvironmentVariable("BRINDLE_DUP_SHOT"));
    }
}

TEST_F(ScreenTest, LongPathIsShortenedAndStoppingReturnsToTheStartPage)
{
    // A slash and 39 letters make 40 characters. The title keeps the first 25 and adds three dots,
    // and the tool tip holds the full path.
    const QString path = QStringLiteral("/") + QString(39, QLatin1Char('p'));
    screen->updatePathString(path);
    const QLabel* title = screen->progressageView()->findChild<QLabel*>("progressTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), path.left(25) + "...");
    EXPECT_EQ(title->toolTip(), path);

    for (int i = 0; i < 30; ++i)
        put(root(), QStringLiteral("f%1").arg(i), "same");
    // Called directly instead of through search(), which would wait for the end: the progress page
    // has to be seen while the search is still under way.
    screen->searchFolder(root());
    EXPECT_EQ(currentPage(), screen->progressageView());
    if (qEnvironmentVariableIsSet("BRINDLE_DUP_SHOT"))
        m_module->getView()->grab().save(qEnvironmentVariable("BRINDLE_DUP_SHOT") + ".progress.png");
    screen->stopScanBtnClicked();
    // Waits for both, because the end of the search and the change of page need not come in the
    // same turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return screen->isSearchFinished() && currentPage() == screen->startView(); }, 20000));
    // Gives late events of the stopped search time to arrive; they must not move the screen on to
    // the results page.
    QTest::qWait(20);
    EXPECT_EQ(currentPage(), screen->startView());
}

TEST_F(ScreenTest, SelectAllAndCategoriesAreBlockedWhileARemovalRuns)
{
    for (const char* name : {"a/p.png", "b/p.png", "c/p.png"})
        put(root(), name, "picture bytes");
    put(root(), "k1.txt", "kept pair");
    put(root(), "k2.txt", "kept pair");
    search(root());
    // Ticks two of the three pictures and one of the two texts, three copies in all.
    screen->setAllSelectOrNoSelect(true);
    const QList<TreeNode::Ptr> checked = screen->allSelectNumArr();
    ASSERT_EQ(checked.size(), 3);

    // The remover holds its first removal until the clicks below are done.
    QSemaphore entered, release;
    // `entered` tells the test that a removal has begun, and `release` holds it there. This works
    // only because the remover runs outside the GUI thread; otherwise acquire() would block the
    // event loop that the clicks need. The lambda uses both locals by reference, so the test must
    // wait for the removal to end before it returns.
    screen->setRemover([&](const QByteArray& path) {
        entered.release();
        release.acquire();
        return QFile::remove(QFile::decodeName(path));
    });
    screen->removeBtnClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.available() > 0; }, 20000));

    auto* selectAll = screen->detailView()->findChild<SelectAllButton*>("selectAll");
    ASSERT_NE(selectAll, nullptr);
    selectAll->click();
    // Goes through all the segments, because a single one that reacted would replace treeData with
    // a category tree, which the comparison below would show.
    for (int s = 0; s <= 6; ++s) {
        auto* segment = screen->detailView()->findChild<QAbstractButton*>(QStringLiteral("segment%1").arg(s));
        ASSERT_NE(segment, nullptr);
        segment->click();
    }
    EXPECT_EQ(screen->treeData(), screen->allTreeNode());
    // The same nodes in the same order, so the clicks neither added nor cleared a tick while the
    // worker was using the selection.
    EXPECT_EQ(screen->allSelectNumArr(), checked);
    EXPECT_EQ(screen->selectAllState(), State::Some);
    EXPECT_FALSE(selectAll->isEnabled());
    if (qEnvironmentVariableIsSet("BRINDLE_DUP_SHOT"))
        m_module->getView()->grab().save(qEnvironmentVariable("BRINDLE_DUP_SHOT") + ".removing.png");

    // One permit for each ticked copy. With fewer the worker would stay blocked in acquire() and
    // the wait below would time out.
    release.release(int(checked.size()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_TRUE(screen->allSelectNumArr().isEmpty());
    EXPECT_EQ(screen->allTreeNode()->numberOfChildren(), 0); // one copy of each group is left
}

// A link directly inside the searched folder is walked, so a copy outside can be listed through it;
// removal reaches each copy from the searched folder without following a link, so that copy stays.
TEST_F(ScreenTest, ACopyListedThroughALinkInsideTheSearchedFolderIsNeverRemovedThroughIt)
{
    // A separate temporary folder, so the copy in it can be reached from the searched folder only
    // through the link.
    QTemporaryDir outside;
    const QString kept = put(outside.path(), "shared/x.bin", "same bytes, three places");
    put(root(), "a/x.bin", "same bytes, three places");
    put(root(), "b/x.bin", "same bytes, three places");
    ASSERT_TRUE(QFile::link(outside.path() + "/shared", root() + "/lnk"));
    search(root());
    screen->segmentSelect(0);
    TreeNode::Ptr throughLink;
    // Finds the leaf by its path, as its group and position depend on the walk. If a path outside
    // the link stands for the file, there is nothing to test.
    for (const TreeNode::Ptr& group : screen->allTreeNode()->children())
        for (const TreeNode::Ptr& leaf : group->children())
            if (d(leaf)->rawPath.contains("/lnk/"))
                throughLink = leaf;
    if (!throughLink)
        GTEST_SKIP() << "the walk did not list the linked copy";
    // One of three copies, so the question about the last copy doesn't come up. No remover is set
    // here, so the screen's own removal is what gets tested.
    screen->clickCheckbox(throughLink);
    ASSERT_EQ(screen->allSelectNumArr().size(), 1);
    screen->removeBtnClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));

    // The outside file and the link itself both survive, and the refusal reaches the user as an
    // ordinary failed removal.
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFileInfo(root() + "/lnk").isSymLink());
    EXPECT_EQ(messages, QStringList{"某些需要管理员权限的文件无法删除！"});
}

TEST_F(ScreenTest, KeepRulesTickTheOtherCopiesAndTheLineTellsWhatTheTicksFree)
{
    const QString older = put(root(), "archive/deep/photo.jpg", QByteArray(3000, 'p'));
    const QString newer = put(root(), "photo.jpg", QByteArray(3000, 'p'));
    const QString middle = put(root(), "inbox/photo.jpg", QByteArray(3000, 'p'));
    // Each pair holds the access time and then the modification time. The latter are 1000, 3000
    // and 2000 seconds, in the order of the list in the loop below, which i++ follows.
    const struct timespec times[3][2] = {{{0, 0}, {1000, 0}}, {{0, 0}, {3000, 0}}, {{0, 0}, {2000, 0}}};
    int i = 0;
    for (const QString& p : {older, newer, middle})
        ::utimensat(AT_FDCWD, DupFixture::enc(p).constData(), times[i++], 0);
    for (const QString& p : {put(root(), "inbox/b.txt", "other pair"), put(root(), "b.txt", "other pair")})
        ::utimensat(AT_FDCWD, DupFixture::enc(p).constData(), times[0], 0); // a tie: the shorter path
    search(root());
    ASSERT_EQ(screen->treeData()->numberOfChildren(), 2);

    // Collects the unticked leaves. A leaf's name is its full path, so cutting the root and one
    // slash leaves a relative path; sorting makes the result independent of the order of groups
    // and copies.
    auto keptPaths = [&] {
        QStringList kept;
        for (const TreeNode::Ptr& group : screen->treeData()->children())
            for (const TreeNode::Ptr& leaf : group->children())
                if (!d(leaf)->selectNum)
                    kept << QFileInfo(d(leaf)->name).filePath().mid(root().size() + 1);
        kept.sort();
        return kept;
    };
    struct Case {
        DuplicateKeep::Policy policy;
        QStringList kept;
    };
    // For the photos, Newest keeps the one with time 3000, Oldest the one with 1000, and Shortest
    // the one directly in the root. The texts have equal times, so both date rules fall back to
    // the shorter b.txt. InFolder goes by the folder alone and keeps the longer inbox paths.
    const Case cases[] = {
        {{DuplicateKeep::Rule::Newest, {}}, {"b.txt", "photo.jpg"}},
        {{DuplicateKeep::Rule::Oldest, {}}, {"archive/deep/photo.jpg", "b.txt"}},
        {{DuplicateKeep::Rule::Shortest, {}}, {"b.txt", "photo.jpg"}},
        {{DuplicateKeep::Rule::InFolder, DupFixture::enc(root() + "/inbox")}, {"inbox/b.txt", "inbox/photo.jpg"}},
    };
    // The policies run one after another on the same screen. The count stays at three, so each
    // call replaces the earlier ticks instead of adding to them.
    for (const Case& c : cases) {
        screen->keepCopies(c.policy);
        EXPECT_EQ(keptPaths(), c.kept);
        EXPECT_EQ(screen->allSelectNumArr().size(), 3);
        // Two photos of 3000 bytes and one text of 10.
        EXPECT_EQ(screen->ticksFreeBytes(), 2u * 3000 + 10);
    }
    EXPECT_TRUE(screen->ticksFreeText().startsWith("选中的文件可释放 "));
    // A group without a copy in the folder keeps every copy.
    screen->keepCopies({DuplicateKeep::Rule::InFolder, DupFixture::enc(root() + "/archive")});
    // Just the photos have a copy in archive, so two of them are ticked. The text pair gets no
    // tick, and those from the previous policy are gone.
    EXPECT_EQ(screen->allSelectNumArr().size(), 2);
    EXPECT_EQ(screen->ticksFreeBytes(), 2u * 3000);
}

TEST_F(ScreenTest, ReplacingTickedCopiesWithHardLinksKeepsEveryPathAndUpdatesTheGroups)
{
    const QByteArray body(8000, 'q');
    const QStringList paths = {put(root(), "a/data.bin", body), put(root(), "b/data.bin", body),
                               put(root(), "c/data.bin", body)};
    // Same content as the other three, so it joins their group, but its mode is 0600 against 0644.
    // Names of one inode share one mode, so linking it would open the file to other users.
    const QString locked = put(root(), "d/data.bin", body);
    ::chmod(DupFixture::enc(locked).constData(), 0600); // refused: a hard link would change its rights
    for (const QString& p : paths)
        ::chmod(DupFixture::enc(p).constData(), 0644);
    search(root());
    QStringList reports, details;
    screen->setLinkReporter([&](const QString& summary, const QString& detail) {
        reports << summary;
        details << detail;
    });
    // Keeps a's copy and ticks b, c and d, the three that the question below counts.
    screen->keepCopies({DuplicateKeep::Rule::InFolder, DupFixture::enc(root() + "/a")});

    // With "no" the question is asked but no work starts, so the second click begins from the same
    // ticks.
    answer = false;
    screen->linkBtnClicked(exec::DuplicateLinker::Kind::Hard);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains("将3个选中的副本")) << questions[0].toStdString();
    EXPECT_FALSE(screen->isRemoving());

    answer = true;
    screen->linkBtnClicked(exec::DuplicateLinker::Kind::Hard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));
    ASSERT_EQ(reports.size(), 1);
    // Two of three were replaced. The detail text has to name the refused path and give its rights
    // as the reason, so the user can tell which copy still takes space.
    EXPECT_TRUE(reports[0].startsWith("已将2个副本替换为链接")) << reports[0].toStdString();
    EXPECT_TRUE(details[0].contains(locked) && details[0].contains("权限")) << details[0].toStdString();

    struct stat kept {};
    ::stat(DupFixture::enc(paths[0]).constData(), &kept);
    // The names in a, b and c now share one inode; d's copy keeps its own.
    EXPECT_EQ(kept.st_nlink, 3u);
    // Each path has to open and give the old content, the replaced ones and the refused one alike.
    for (const QString& p : paths + QStringList{locked}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), body);
    }
    // What is left of the group: the kept file and the copy that was not replaced, still ticked.
    ASSERT_EQ(screen->allTreeNode()->numberOfChildren(), 1);
    const TreeNode::Ptr group = screen->allTreeNode()->firstChild();
    // The linked paths are now the kept file itself and no longer copies, so they leave the group.
    // Unlike a failed removal, which clears the ticks, the refused copy keeps its tick and the
    // group shows 1/2.
    ASSERT_EQ(group->numberOfChildren(), 2);
    EXPECT_EQ(screen->allSelectNumArr().size(), 1);
    EXPECT_EQ(d(screen->allSelectNumArr().first())->name, locked);
    EXPECT_EQ(d(group)->showSelectNumStr, "1/2");
}

TEST_F(ScreenTest, WithTheTrashChosenTheCheckedCopyGoesToTheTrash)
{
    // The home trash lies under XDG_DATA_HOME, so pointing it at a temporary folder keeps the test
    // out of the user's own trash and lets it look at the result.
    QTemporaryDir data;
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    platform::current().setTrashPlaces([] { return platform::linuxTrashPlaces(QDir::homePath()); });
    TrashPreference::setOn(true);
    put(root(), "a/m.txt", "two copies");
    put(root(), "b/m.txt", "two copies");
    search(root());
    // A click on a group of two ticks one copy and spares the other, so no question is asked.
    screen->clickCheckbox(screen->treeData()->firstChild());
    ASSERT_EQ(screen->allSelectNumArr().size(), 1);
    // Kept now, because the ticks are gone once the removal has ended.
    const QByteArray chosen = d(screen->allSelectNumArr().first())->rawPath;

    screen->removeBtnClicked();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isRemoving(); }, 20000));
    // The preference and the environment outlive this test, so they are put back before the checks
    // below, where a failing ASSERT would return early.
    TrashPreference::setOn(false);
    qputenv("XDG_DATA_HOME", oldData);

    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(chosen)));
    // The trash keeps the file under files and its record under info, with the same base name. The
    // content is compared to show that the copy was moved and not just deleted.
    QFile trashed(data.path() + "/Trash/files/m.txt");
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), "two copies");
    EXPECT_TRUE(QFile::exists(data.path() + "/Trash/info/m.txt.trashinfo"));
    EXPECT_TRUE(messages.isEmpty());
    // The 10 bytes show as 0.01 KB. The line says "moved" and not "freed", because the space comes
    // back only when the trash is emptied.
    EXPECT_EQ(screen->freedText().toStdString(), "已将1项（0.01 KB）移到回收站，清空回收站后才会释放磁盘空间。");
}

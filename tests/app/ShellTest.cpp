/*
 * Launches the whole shell on a fake platform and drives it by mouse clicks and menu or tray
 * actions. Most checks compare two records of one state, the selected cells of the left column and
 * the tool views that are not hidden, which must move together. ViewMan is the shared registry
 * between them: it shows one tool's view and refuses a switch while a registered tool is busy.
 * Because it outlives a delegate, it is reset before a new launch. The last two tests use ViewMan
 * and AfterFirstFrame without the shell.
 */
#include "app/AppDelegate.h"
#include "app/LeftViewCtl.h"
#include "base/Log.h"
#include "app/MainWindow.h"
#include "widgets/ModuleController.h"
#include "common/StringMessage.h"
#include "app/ViewMan.h"
#include "tests/support/FakePlatform.h"
#include "tools/toggles/HightActionViewController.h"
#include "widgets/AfterFirstFrame.h"
#include "widgets/AppAppearance.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A tool that can be made busy.
class FakeTool : public ModuleController {
public:
    explicit FakeTool(int id) : m_id(id) {}
    QWidget* getView() override { return &view; }
    int getViewID() const override { return m_id; }
    // Counts the questions as well as answering them, so a test can tell whether the registry came
    // as far as this tool.
    bool isCanClick() override
    {
        ++asked;
        return !busy;
    }
    QWidget view;
    bool busy = false;
    int asked = 0;

private:
    int m_id;
};

class ShellTest : public ::testing::Test {
protected:
    // Order matters: the registry is emptied before the new delegate's tools are added, and the
    // fakes are in place before the launch, which already opens a page and writes a default.
    void SetUp() override
    {
        ViewMan::resetShared();
        fakes = fake::installPlatform();
        delegate = std::make_unique<AppDelegate>();
        delegate->awakeFromNib();
        delegate->applicationDidFinishLaunching();
    }
    void TearDown() override { delegate.reset(); }

    LeftViewCtl* column() const { return delegate->leftViewCtl(); }
    // Sends a real mouse click to the cell's view, so the switch takes the same way as a user's.
    // The point lies inside the cell, which is 36 high.
    void click(int cell)
    {
        QTest::mouseClick(column()->cellObjs().at(cell)->CellCtl->view(), Qt::LeftButton, {}, QPoint(20, 10));
    }
    // The tool ids whose views are visible (not hidden), and the selected cells.
    QList<int> shownTools() const
    {
        // isHidden() tells whether the view itself was hidden. isVisible() would also be false for
        // the chosen tool whenever its window is closed.
        QList<int> ids;
        for (int id = 0; id < 10; ++id)
            if (!delegate->controller(id)->getView()->isHidden())
                ids << id;
        return ids;
    }
    QList<int> selectedCells() const
    {
        QList<int> ids;
        for (const auto& r : column()->cellObjs())
            if (r->CellSelected)
                ids << r->CellID;
        return ids;
    }

    fake::Installed fakes{};
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(ShellTest, TheColumnListsTheTenToolsWithToolZeroSelectedAndShown)
{
    const QStringList titles{"垃圾清理", "进程管理", "软件卸载", "浏览器清理", "重复文件清理",
                             "大文件清理", "文件擦除", "启动项", "磁盘管理", "快捷操作"};
    // Fatal, because the loop below indexes ten cells.
    ASSERT_EQ(column()->cellObjs().size(), 10);
    for (int i = 0; i < 10; ++i) {
        const auto& r = column()->cellObjs().at(i);
        EXPECT_EQ(r->CellName, titles[i]);
        EXPECT_EQ(r->CellID, i);
        EXPECT_EQ(r->CellCtl->nameLabel()->text(), titles[i]);
        EXPECT_EQ(delegate->controller(i)->getViewID(), i);
    }
    EXPECT_EQ(selectedCells(), QList<int>{0});
    EXPECT_EQ(shownTools(), QList<int>{0});
    EXPECT_EQ(delegate->window()->titleLabel()->text(), "BrindleMac管家");
    EXPECT_TRUE(delegate->isOpenMainWindow());
}

TEST_F(ShellTest, CellsAreStackedWithTheirFixedSpacing)
{
    QList<int> tops;
    for (const auto& r : column()->cellObjs()) {
        EXPECT_EQ(r->CellCtl->view()->height(), 36);
        tops << r->CellCtl->view()->y();
    }
    // The cells 4 and 7 are left out because they begin a new group: the groups are 0 to 3, 4 to 6
    // and 7 to 9.
    for (int i : {1, 2, 3, 5, 6, 8, 9})
        EXPECT_EQ(tops[i] - tops[i - 1], 38) << i; // 36 high, 2 apart within a group
    EXPECT_GT(tops[4] - tops[3], 38);              // a heading stands between the groups
    EXPECT_GT(tops[7] - tops[6], 38);
}

TEST_F(ShellTest, AClickMovesTheSelectionAndTheShownToolTogether)
{
    click(3);
    EXPECT_EQ(selectedCells(), QList<int>{3});
    EXPECT_EQ(shownTools(), QList<int>{3});
    const auto& cell = column()->cellObjs().at(3)->CellCtl;
    EXPECT_EQ(cell->shownIcon(), "internet@2x.png");
    EXPECT_TRUE(cell->isBackgroundShown());
    EXPECT_EQ(cell->nameLabel()->palette().color(QPalette::WindowText),
              AppAppearance::color(AppAppearance::Tone::AccentText));
    EXPECT_EQ(cell->nameLabel()->font().pixelSize(), 14);
    // Cell 0 was selected by the launch, so it shows whether a cell gets its normal icon,
    // background and colour back.
    const auto& old = column()->cellObjs().at(0)->CellCtl;
    EXPECT_EQ(old->shownIcon(), "ic_junk@2x.png");
    EXPECT_FALSE(old->isBackgroundShown());
    EXPECT_EQ(old->nameLabel()->palette().color(QPalette::WindowText), QColor(102, 102, 102));

    click(3); // the selected cell again: nothing moves
    EXPECT_EQ(selectedCells(), QList<int>{3});
    EXPECT_EQ(shownTools(), QList<int>{3});
}

TEST_F(ShellTest, ABusyToolBlocksEverySwitchUntilItIsFree)
{
    // The id 42 belongs to no cell of the column. Being registered is enough for a tool to block
    // the switch between two others.
    FakeTool busyTool(42);
    busyTool.busy = true;
    ViewMan::returnViewMan()->addView(&busyTool);
    for (int cell : {1, 5, 9}) {
        click(cell);
        EXPECT_EQ(selectedCells(), QList<int>{0});
        EXPECT_EQ(shownTools(), QList<int>{0});
    }
    // Three refused clicks, three questions: a click asks this tool once.
    EXPECT_EQ(busyTool.asked, 3);
    busyTool.busy = false;
    click(5);
    EXPECT_EQ(selectedCells(), QList<int>{5});
    EXPECT_EQ(shownTools(), QList<int>{5});
    // The view is a member of a local object, so it is taken from any parent it may have been
    // given before that object goes out of scope. A parent widget deletes its children, and this
    // one was not made with new.
    busyTool.view.setParent(nullptr);
}

TEST_F(ShellTest, TheWindowTogglesAndTheTrayButtonsReopenItOnTheirTool)
{
    // showMainWindow() is a toggle. The launch left the window open, so the first call closes it
    // and the second opens it again.
    delegate->showMainWindow();
    EXPECT_FALSE(delegate->isOpenMainWindow());
    EXPECT_FALSE(delegate->window()->isVisible());
    delegate->showMainWindow();
    EXPECT_TRUE(delegate->isOpenMainWindow());
    EXPECT_TRUE(delegate->window()->isVisible());

    // Tool 0 is still selected here, so going to tool 1 first and back to 0 afterwards makes each
    // button's own switch visible.
    delegate->closeWindow();
    delegate->freeUpButtonAction();
    EXPECT_TRUE(delegate->window()->isVisible());
    EXPECT_EQ(selectedCells(), QList<int>{1});
    EXPECT_EQ(shownTools(), QList<int>{1});
    delegate->closeWindow();
    delegate->speedUpButtonAction();
    EXPECT_TRUE(delegate->isOpenMainWindow());
    EXPECT_EQ(selectedCells(), QList<int>{0});
    EXPECT_EQ(shownTools(), QList<int>{0});
}

TEST_F(ShellTest, TheHomePageOpensOnTheFirstLaunchOnly)
{
    ASSERT_EQ(fakes.workspace->openedUrls.size(), 1);
    EXPECT_EQ(fakes.workspace->openedUrls.first().toString(), LocalizedLinks::GetUrl("AboutURL"));
    EXPECT_EQ(fakes.defaults->value("FristLoad").toString(), "YES");
    EXPECT_EQ(fakes.defaults->syncCount, 1);

    // A second launch on the same fakes: the stored FristLoad value is still there, so the count
    // of opened pages must stay at 1. The old delegate goes before the registry is emptied and the
    // new one built.
    delegate.reset();
    ViewMan::resetShared();
    delegate = std::make_unique<AppDelegate>();
    delegate->awakeFromNib();
    delegate->applicationDidFinishLaunching();
    EXPECT_EQ(fakes.workspace->openedUrls.size(), 1);
}

TEST_F(ShellTest, MenuLinksAndFontsGoThroughTheProductResource)
{
    // Drops the home page opened by the launch, so that index 0 is the support link.
    fakes.workspace->openedUrls.clear();
    delegate->supportCenterAction();
    delegate->onlineHelp();
    ASSERT_EQ(fakes.workspace->openedUrls.size(), 2);
    EXPECT_EQ(fakes.workspace->openedUrls[0].toString(), LocalizedLinks::GetUrl("SupportTeam"));
    EXPECT_EQ(fakes.workspace->openedUrls[1].toString(), LocalizedLinks::GetUrl("OnlineHelp"));
    for (const char* key : {"FontLight", "FontRegular", "FontBold"})
        EXPECT_FALSE(StringMessage::value(key).toString().isEmpty()) << key;
}

TEST_F(ShellTest, AnAppearanceChangeIsLogged)
{
    // Set before the notification, because the style current at that moment is what ends up in the
    // second log line.
    fakes.system->style = "Dark";
    // The quick actions read their switches on a thread of their own from the launch on, and that
    // logs too; on a loaded machine it may still be running.
    auto* quickActions = dynamic_cast<HightActionViewController*>(delegate->controller(9));
    ASSERT_NE(quickActions, nullptr);
    quickActions->waitForSwitches();
    // Capturing starts after the wait: the list is compared as a whole, and one late line from the
    // switches would fail it.
    Log::Capture log;
    delegate->darkModeChanged();
    EXPECT_EQ(log.lines(), QStringList({"Dark mode changed", "--Dark"}));
}

TEST(ViewMan, RegistryRules)
{
    ViewMan::resetShared();
    ViewMan* vm = ViewMan::returnViewMan();
    EXPECT_EQ(vm, ViewMan::returnViewMan());
    EXPECT_TRUE(vm->checkCanClick(0)); // nothing registered
    vm->addView(nullptr);
    EXPECT_TRUE(vm->controllers().isEmpty());
    FakeTool a(0), b(1);
    vm->addView(&a);
    vm->addView(&b);
    vm->showView(1);
    EXPECT_TRUE(a.view.isHidden());
    EXPECT_FALSE(b.view.isHidden());
    // An unknown id is not ignored: it hides the view that was showing as well.
    vm->showView(7); // no such tool: everything hidden
    EXPECT_TRUE(a.view.isHidden());
    EXPECT_TRUE(b.view.isHidden());
    // Tool 1 is free, but the busy tool 0 still refuses the switch to it. It was added first, so b
    // is never asked.
    a.busy = true;
    EXPECT_FALSE(vm->checkCanClick(1));
    EXPECT_EQ(b.asked, 0); // stops at the first busy tool
    // The registry is shared and holds pointers to the two local tools, so it is emptied before
    // they go out of scope.
    ViewMan::resetShared();
}

} // namespace

// The tools' own start work waits while the shell holds it, then runs in the order it was given;
// work whose screen is gone by then is dropped, and work given after the release runs at once.
TEST(AfterFirstFrameTest, HeldWorkRunsInOrderOnReleaseForTheScreensStillThere)
{
    QStringList ran;
    auto kept = std::make_unique<QObject>();
    auto gone = std::make_unique<QObject>();
    AfterFirstFrame::hold();
    AfterFirstFrame::run(kept.get(), [&] { ran << "first"; });
    AfterFirstFrame::run(gone.get(), [&] { ran << "gone"; });
    // Work that itself hands in more work during the release: the inner piece must have run by the
    // time release() returns, without a further call.
    AfterFirstFrame::run(kept.get(), [&] {
        ran << "second";
        AfterFirstFrame::run(kept.get(), [&] { ran << "given while released"; });
    });
    EXPECT_TRUE(ran.isEmpty());
    // Destroyed between handing in and release, so its work has to be dropped when the release
    // reaches it.
    gone.reset();
    AfterFirstFrame::release();
    EXPECT_EQ(ran, (QStringList{"first", "second", "given while released"}));
    // Checked on the next line without running an event loop, so the work must run inside the
    // call.
    AfterFirstFrame::run(kept.get(), [&] { ran << "later"; });
    EXPECT_EQ(ran.last(), "later");
}

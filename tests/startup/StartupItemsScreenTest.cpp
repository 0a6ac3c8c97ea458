// The startup-items screen over a fake login-items list: one row per path, kinds, the select-all
// box, adding through the chooser, removals, ticks across refreshes, and changes made elsewhere.

#include "base/TriStateSelection.h"
#include "tests/support/FakePlatform.h"
#include "tools/startup/StartupItemsModel.h"
#include "tools/startup/StartupItemsViewController.h"
#include "widgets/ImageButton.h"
#include "widgets/SelectAllButton.h"

#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTableView>
#include <gtest/gtest.h>

using State = TriStateSelection::State;

namespace {

// Drives the real view controller against an in-memory login-items list and checks rows, ticks,
// buttons and list calls. The usual path is: fill `list.entries`, let the controller read them on
// another thread, wait in `settle()` for `listUpdated`, then compare. Editing `entries` changes
// nothing on screen until a refresh or `notify()` causes a read. Members are declared in
// dependency order: the fake platform is installed before the controller is built and outlives it,
// and the controller is destroyed before the window it was given.
struct Screen {
    fake::Installed platform = fake::installPlatform();
    FakeLoginItems& list = *platform.loginItems;
    QWidget window;
    std::unique_ptr<StartupItemsViewController> controller;

    explicit Screen(const QStringList& paths = {})
    {
        for (const QString& p : paths)
            list.entries.append({p});
        controller = std::make_unique<StartupItemsViewController>(&window);
        settle();
    }
    // Waits for the refresh in flight (and any that follows it).
    void settle()
    {
        // The spy exists before the first look at `isScan()`, and the loop looks again after each
        // signal because a refresh asked for meanwhile starts another read. A failed ASSERT leaves
        // `settle()` alone, so the calling test still runs on.
        QSignalSpy shown(controller.get(), &StartupItemsViewController::listUpdated);
        while (controller->isScan())
            ASSERT_TRUE(shown.wait(10000));
    }
    void refresh()
    {
        // `isCanClick()` is a query with a side effect: it starts a refresh as well as answering
        // true, which is why no separate update call is made here.
        EXPECT_TRUE(controller->isCanClick());
        settle();
    }
    QStringList rowPaths() const
    {
        QStringList out;
        for (const ASLoginStartItemPtr& r : controller->allItems())
            out << r->path;
        return out;
    }
    void tick(int row)
    {
        // Ticking acts on the table's current selection, so the row has to be selected first. The
        // action toggles: a second `tick()` on the same row clears it.
        controller->tableView()->selectRow(row);
        controller->setHideStar();
    }
};

} // namespace

TEST(StartupItemsScreenTest, OneRowPerPathInListOrder)
{
    // Four entries give three rows: the repeated B.app keeps the place of its first appearance,
    // and the list is not sorted.
    Screen s({"/Applications/B.app", "/Applications/A.app", "/Applications/B.app", "/usr/bin/tool"});
    EXPECT_EQ(s.rowPaths(), (QStringList{"/Applications/B.app", "/Applications/A.app", "/usr/bin/tool"}));
    EXPECT_EQ(s.controller->model()->rowCount(), 3);
    EXPECT_EQ(s.controller->getViewID(), 7);
    EXPECT_FALSE(s.controller->removeButton()->isEnabled());
}

TEST(StartupItemsScreenTest, NamesAndKinds)
{
    // The name loses its ending for bundles alone: "Tool.app/" becomes "Tool" even with the
    // trailing slash, while "archive.tar.gz" stays whole with kind "gz". The dot that opens
    // ".profile" does not start a kind.
    const struct {
        const char* path;
        const char* name;
        const char* kind;
    } cases[] = {
        {"/Applications/Mail Helper.app", "Mail Helper", "app"},
        {"/Applications/Tool.app/", "Tool", "app"},
        {"/usr/local/bin/daemon", "daemon", ""},
        {"/Users/me/文档/计划.pdf", "计划.pdf", "pdf"},
        {"/home/me/.profile", ".profile", ""},
        {"/home/me/archive.tar.gz", "archive.tar.gz", "gz"},
    };
    QStringList paths;
    for (const auto& c : cases)
        paths << QString::fromUtf8(c.path);
    Screen s(paths);
    ASSERT_EQ(s.controller->allItems().size(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].path);
        const ASLoginStartItem& r = *s.controller->allItems()[i];
        EXPECT_EQ(r.name, QString::fromUtf8(cases[i].name));
        EXPECT_EQ(r.subName, QString::fromUtf8(cases[i].kind));
        EXPECT_EQ(s.controller->model()->index(i, StartupItemsModel::Kind).data().toString(), r.subName);
        EXPECT_FALSE(r.bIsSelected);
    }
    // A name the entry gives is kept.
    s.list.entries = {{"/usr/bin/x", "Name From Entry", "x-icon"}};
    // Assigning `entries` signals nothing, so the controller has to be made to read the list
    // again.
    s.refresh();
    EXPECT_EQ(s.controller->allItems().value(0)->name, QStringLiteral("Name From Entry"));
    EXPECT_EQ(s.controller->allItems().value(0)->image, QStringLiteral("x-icon"));
}

TEST(StartupItemsScreenTest, SelectAllFollowsTheTriStateRule)
{
    // A click on a partly ticked box fills it: with rows 0 to 2 and row 1 ticked the state goes
    // from Some to All, and three rows await removal. With no rows there is nothing to tick, so
    // the state stays None and the remove button stays off.
    const struct {
        int rows;
        QList<int> ticked;
        State state;
        const char* image;
        bool removeEnabled;
        State afterClick;
    } cases[] = {
        {3, {}, State::None, "checkbox-unsel", false, State::All},
        {3, {1}, State::Some, "checkbox-halfchecked", true, State::All},
        {3, {0, 1, 2}, State::All, "checkbox-checked", true, State::None},
        {1, {0}, State::All, "checkbox-checked", true, State::None},
        {0, {}, State::None, "checkbox-unsel", false, State::None},
    };
    for (const auto& c : cases) {
        // Labels the case as rows then ticks: 31 is three rows with one ticked.
        SCOPED_TRACE(c.rows * 10 + c.ticked.size());
        QStringList paths;
        for (int i = 0; i < c.rows; ++i)
            paths << QStringLiteral("/Applications/%1.app").arg(i);
        // Built anew for each case, so ticks cannot carry over from the one before.
        Screen s(paths);
        for (int row : c.ticked)
            s.tick(row);
        EXPECT_EQ(s.controller->aSelectAllState(), c.state);
        EXPECT_EQ(s.controller->selectAllButton()->imageName(), QString::fromUtf8(c.image));
        EXPECT_EQ(s.controller->removeButton()->isEnabled(), c.removeEnabled);
        EXPECT_EQ(s.controller->deleteItems().size(), c.ticked.size());

        s.controller->selectAllButton()->click();
        EXPECT_EQ(s.controller->aSelectAllState(), c.afterClick);
        const bool all = c.afterClick == State::All;
        EXPECT_EQ(s.controller->deleteItems().size(), all ? c.rows : 0);
        for (const ASLoginStartItemPtr& r : s.controller->allItems())
            EXPECT_EQ(r->bIsSelected, all);
        EXPECT_EQ(s.controller->removeButton()->isEnabled(), all);
    }
}

TEST(StartupItemsScreenTest, TickingARowTwiceUnticksIt)
{
    Screen s({"/a", "/b"});
    s.tick(0);
    EXPECT_TRUE(s.controller->allItems()[0]->bIsSelected);
    // The tick is drawn in the Hide column, and its accessible text is how the state can be read
    // as words.
    EXPECT_EQ(
        s.controller->model()->index(0, StartupItemsModel::Hide).data(Qt::AccessibleTextRole).toString(),
        QStringLiteral("checked"));
    s.tick(0);
    EXPECT_FALSE(s.controller->allItems()[0]->bIsSelected);
    EXPECT_TRUE(s.controller->deleteItems().isEmpty());
    EXPECT_FALSE(s.controller->removeButton()->isEnabled());
}

TEST(StartupItemsScreenTest, ChooserAddsWhatIsConfirmedOnly)
{
    Screen s({"/Applications/Old.app"});
    s.list.folder = QStringLiteral("/Applications");
    QString startedAt;
    std::function<void(QStringList)> confirm;
    s.controller->setChooser([&](QWidget*, const QString& start, std::function<void(QStringList)> done) {
        startedAt = start;
        confirm = std::move(done);
    });
    s.controller->addButton()->click();
    EXPECT_EQ(startedAt, QStringLiteral("/Applications"));
    // Cancelled: the chooser never calls back.
    confirm = nullptr;
    s.settle();
    EXPECT_TRUE(s.list.inserted.isEmpty());
    EXPECT_EQ(s.rowPaths(), QStringList{"/Applications/Old.app"});

    s.controller->addButton()->click();
    // `confirm` was cleared above, so a value here proves that the second click opened the chooser
    // again. Calling an empty `std::function` would throw.
    ASSERT_TRUE(confirm);
    confirm({"/Applications/New One.app", "/Users/me/run.sh"});
    s.settle();
    EXPECT_EQ(s.list.inserted, (QStringList{"/Applications/New One.app", "/Users/me/run.sh"}));
    EXPECT_EQ(s.rowPaths(),
              (QStringList{"/Applications/Old.app", "/Applications/New One.app", "/Users/me/run.sh"}));
}

TEST(StartupItemsScreenTest, RowRemovalRemovesEveryEntryOfItsPath)
{
    Screen s({"/Applications/A.app", "/Applications/B.app", "/Applications/A.app"});
    s.tick(0);
    // Row removal goes by the selected row. The row is ticked as well, to show that its tick goes
    // with it.
    s.controller->tableView()->selectRow(0);
    s.controller->removeItemsAction();
    // The path is asked for once although two entries carry it; the list itself drops both.
    EXPECT_EQ(s.list.removed, QStringList{"/Applications/A.app"});
    // Checked before settling: the tick must be gone without waiting for the refreshed list.
    EXPECT_TRUE(s.controller->deleteItems().isEmpty());
    s.settle();
    EXPECT_EQ(s.list.entries.size(), 1);
    EXPECT_EQ(s.rowPaths(), QStringList{"/Applications/B.app"});
    EXPECT_EQ(s.controller->aSelectAllState(), State::None);
}

TEST(StartupItemsScreenTest, RemoveButtonRemovesTheTickedRows)
{
    // The second "/b" folds into the first, so the rows are /a, /b, /c, /d. Row 3 is therefore
    // "/d", which is `entries[4]`, the unmanaged one.
    Screen s({"/a", "/b", "/c", "/b", "/d"});
    s.list.entries[4].managed = false; // meant for another desktop: left alone
    s.refresh();
    s.tick(1);
    s.tick(3);
    ASSERT_TRUE(s.controller->removeButton()->isEnabled());
    s.controller->removeButton()->click();
    EXPECT_FALSE(s.controller->isDeleteing());
    // Removal is requested for "/d" too; the list is what declines it, so the row is still there
    // after the refresh.
    EXPECT_EQ(s.list.removed, (QStringList{"/b", "/d"}));
    s.settle();
    EXPECT_EQ(s.rowPaths(), (QStringList{"/a", "/c", "/d"}));
    // The row nothing could be removed from stays ticked.
    ASSERT_EQ(s.controller->deleteItems().size(), 1);
    EXPECT_EQ(s.controller->deleteItems()[0]->path, QStringLiteral("/d"));
    EXPECT_EQ(s.controller->aSelectAllState(), State::Some);
}

TEST(StartupItemsScreenTest, TicksSurviveARefreshByPath)
{
    Screen s({"/a", "/b", "/c"});
    s.tick(0);
    s.tick(2);
    // The order changes, "/b" goes and "/new" arrives. Ticks kept by row number would land on "/c"
    // and "/a" here by chance of position, so the untouched "/new" in the middle matters as well.
    s.list.entries = {{"/c"}, {"/new"}, {"/a"}};
    s.refresh();
    QStringList ticked;
    for (const ASLoginStartItemPtr& r : s.controller->allItems())
        if (r->bIsSelected)
            ticked << r->path;
    EXPECT_EQ(ticked, (QStringList{"/c", "/a"}));
    EXPECT_EQ(s.controller->deleteItems().size(), 2);
    EXPECT_EQ(s.controller->aSelectAllState(), State::Some);
    EXPECT_TRUE(s.controller->removeButton()->isEnabled());
}

TEST(StartupItemsScreenTest, EveryShellQueryRefreshesAndAnswersYes)
{
    Screen s({"/a"});
    // Counted as a difference, since building the screen has already read the list.
    const int before = s.list.snapshots;
    s.refresh();
    EXPECT_EQ(s.list.snapshots, before + 1);
}

TEST(StartupItemsScreenTest, AChangeElsewhereShowsWithoutAClick)
{
    Screen s({"/a"});
    // Made before `notify()`, so the signal cannot slip by unseen.
    QSignalSpy shown(s.controller.get(), &StartupItemsViewController::listUpdated);
    s.list.entries.append({QStringLiteral("/b")});
    s.list.notify();
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_EQ(s.rowPaths(), (QStringList{"/a", "/b"}));
}

TEST(StartupItemsScreenTest, AChangeDuringARefreshIsReadAfterIt)
{
    Screen s({"/a"});
    // A two-way handshake with the reading thread: `entered` says that a read has reached the
    // hook, `release` lets one read pass.
    QSemaphore entered, release;
    s.list.onSnapshot = [&] { // every read waits here until the test lets it go on
        entered.release();
        release.acquire();
    };
    s.controller->updateLoginItemsList();
    entered.acquire(); // the read is under way
    // A request made while a read is held must be remembered, not dropped: the first read may
    // already be too old to show the change.
    s.controller->updateLoginItemsList();
    EXPECT_TRUE(s.controller->isScan());
    QSignalSpy shown(s.controller.get(), &StartupItemsViewController::listUpdated);
    // One permit lets one read through. A second permit here would let the follow-up read finish
    // before "/late" is added.
    release.release();
    ASSERT_TRUE(shown.wait(10000));
    // The second read starts right after the first is shown, and sees the change.
    entered.acquire();
    // The second read is parked in the hook at this point, so the list can be changed without
    // racing it.
    s.list.entries.append({QStringLiteral("/late")});
    release.release();
    // Waiting here also keeps the semaphores alive until the last read has left the hook that
    // refers to them.
    s.settle();
    EXPECT_EQ(s.rowPaths(), (QStringList{"/a", "/late"}));
}

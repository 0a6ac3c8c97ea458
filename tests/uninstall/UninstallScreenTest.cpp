// The uninstaller screen driven as a user would: the inventory of a macOS fixture root, filter,
// sort and ticks, the confirmation window and the progress window of a removal.

#include "common/CommUti.h"
#include "platform/Platform.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tests/uninstall/MacFixture.h"
#include "tools/uninstall/AMRelatedFilesWindowController.h"
#include "tools/uninstall/RelatedAppFilesScanner.h"
#include "tools/uninstall/UninstallProgressWindowController.h"
#include "tools/uninstall/UninstallTableModel.h"
#include "tools/uninstall/UninstallViewController.h"

#include <QAbstractItemModelTester>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

using State = TriStateSelection::State;

namespace {

// A test fills the fixture first and calls load() afterwards, because the screen shows what its
// scan found. Changes made on disk later appear only after a refresh.
class UninstallScreenTest : public ::testing::Test {
protected:
    // Builds the screen on what the fixture holds now and waits for the scan.
    void load()
    {
        screen = std::make_unique<UninstallViewController>(&parent, false);
        // Watches the model from before the scan, so the changes that filling, filtering and
        // sorting make are checked for consistency throughout the test.
        tester = std::make_unique<QAbstractItemModelTester>(screen->model());
        // The spy is attached before the scan starts, so a quick finish can't be missed.
        QSignalSpy done(screen.get(), &UninstallViewController::scanFinished);
        screen->begimScanFile();
        // ASSERT_TRUE works only in functions that return void; confirmAndWait() returns a list
        // and so uses EXPECT_TRUE.
        ASSERT_TRUE(done.wait(10000));
    }
    QStringList shownNames() const
    {
        QStringList out;
        for (const AMAppItemPtr& i : screen->showListArr())
            out << i->name;
        return out;
    }
    // Gives the row in the list as shown now, or -1 when the name isn't shown. Look it up again
    // after filtering or sorting, since rows move.
    int rowOf(const QString& name) const { return int(shownNames().indexOf(name)); }
    // Confirms the open confirmation window and waits for every record's report.
    QList<int> confirmAndWait()
    {
        // The confirmation window must already be open, through oneAppRemove() or
        // uninstallAppButtonAction().
        AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
        w->setRemoveDelay(0);
        QList<int> percents;
        // Connected before the click so that the first report is caught too. Each ticked record
        // reports once with the share done so far: one of four gives 25, a single record gives
        // 100.
        QObject::connect(w, &AMRelatedFilesWindowController::recordReported, [&](int p) { percents << p; });
        QSignalSpy finished(w, &AMRelatedFilesWindowController::removalFinished);
        w->uninstallButton()->click();
        EXPECT_TRUE(finished.wait(10000));
        return percents;
    }

    // Members are destroyed in reverse order: the tester goes before the screen whose model it
    // watches, the screen before the widget it was built on, and the temporary folder last.
    MacFixture fx;
    QWidget parent;
    std::unique_ptr<UninstallViewController> screen;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(UninstallScreenTest, TheScanListsEachSegmentAndCountsTheApplications)
{
    fx.bundle("/Applications/Alpha.app", infoOf("Alpha", "org.example.alpha"));
    fx.bundle("/Applications/Utilities/Beta.app", infoOf("Beta", "org.example.beta"));
    // A system application is found by the walk but neither listed nor counted here, so two of the
    // three applications remain.
    fx.bundle("/Applications/Safari.app", infoOf("Safari", "com.apple.Safari"));
    fx.bundle("/Library/Widgets/Weather.wdgt", infoOf("Weather", "com.apple.widget.weather"));
    fx.file("/Users/tester/Library/Safari/X.safariextz");
    fx.folder("/Users/tester/Library/Internet Plug-Ins/Y.app");
    load();

    QStringList names = shownNames();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Alpha", "Beta"}));
    // The title set by a scan has no space after the number; the one set by a segment click does,
    // as checked further down.
    EXPECT_EQ(screen->nameHeaderTitle(), "   应用程序（总数：2项）");
    EXPECT_EQ(screen->countText(), "总共: 2项");
    EXPECT_FALSE(screen->uninstallButton()->isEnabled());
    EXPECT_FALSE(screen->isScan());

    screen->segmentClickAction(1);
    EXPECT_EQ(shownNames(), QStringList{"Weather"}); // an Apple widget is listed
    EXPECT_EQ(screen->nameHeaderTitle(), "   项目（总计：1 项目）");
    screen->segmentClickAction(2);
    // The plugin segment takes the single file and the folder alike.
    EXPECT_EQ(shownNames().size(), 2);
    screen->segmentClickAction(0);
    EXPECT_EQ(screen->nameHeaderTitle(), "   应用程序（总数：2 项）");

    // A refresh finds what appeared since, as new records.
    fx.bundle("/Applications/Gamma.app", infoOf("Gamma", "org.example.gamma"));
    // Holding the old record keeps it alive, so a new one can't reuse its address and pass for it
    // in the contains() check.
    const AMAppItemPtr before = screen->showListArr().first();
    // The new list is read on the next line without waiting, so the refresh has to be complete
    // when this call returns.
    screen->refButtonAction();
    EXPECT_EQ(screen->showListArr().size(), 3);
    EXPECT_FALSE(screen->showListArr().contains(before));
}

TEST_F(UninstallScreenTest, FilterTickAndSelectAllFollowTheCounts)
{
    for (const char* name : {"My Photo Tool", "Editor", "Mail Helper", "Notes", "Viewer"})
        fx.bundle(QString("/Applications/%1.app").arg(name),
                  infoOf(name, QString("org.example.%1").arg(name).remove(' ')));
    load();

    struct FilterCase {
        QString text;
        QStringList expected;
    };
    // Only the "PHOTO" row uses its expected list. The other two lists are empty because those
    // texts are checked by rule: each shown name contains "e", and an empty filter shows all five.
    for (const FilterCase& c :
         {FilterCase{"PHOTO", {"My Photo Tool"}}, FilterCase{"e", {}}, FilterCase{"", {}}}) {
        screen->controlTextDidChange(c.text);
        if (c.text == "PHOTO")
            EXPECT_EQ(shownNames(), c.expected);
        else if (c.text.isEmpty())
            EXPECT_EQ(shownNames().size(), 5);
        else
            for (const QString& n : shownNames())
                EXPECT_TRUE(n.toLower().contains("e")) << n.toStdString();
        EXPECT_EQ(screen->nameHeaderTitle(), QString("   应用程序（总数：%1 项）").arg(shownNames().size()));
    }

    // 2 of 5 ticked: the header box is half, a click ticks all 5, a second click none.
    screen->clickButtonAction(rowOf("Editor"));
    screen->clickButtonAction(rowOf("Notes"));
    EXPECT_EQ(screen->selectAllState(), State::Some);
    EXPECT_EQ(screen->countText(), "已选择：2/5项");
    screen->selectAllButtonAction();
    // Select-all went from partly ticked to fully ticked; from there the next click clears
    // everything, which also disables the uninstall button.
    EXPECT_EQ(screen->selectionList(0).size(), 5);
    EXPECT_EQ(screen->selectAllState(), State::All);
    screen->selectAllButtonAction();
    EXPECT_TRUE(screen->selectionList(0).isEmpty());
    EXPECT_FALSE(screen->uninstallButton()->isEnabled());

    // 3 ticked, then filtered down to 1 row: 3 of 1, "all", and all 3 stay ticked.
    for (const char* n : {"Editor", "Notes", "Viewer"})
        screen->clickButtonAction(rowOf(n));
    // Filtering hides rows without touching their ticks. The count puts ticked records of the
    // whole segment over shown rows, which is how 3 of 1 comes about.
    screen->controlTextDidChange("photo");
    EXPECT_EQ(screen->countText(), "已选择：3/1项");
    EXPECT_EQ(screen->selectAllState(), State::All);
    EXPECT_TRUE(screen->uninstallButton()->isEnabled());
    EXPECT_EQ(screen->selectionList(0).size(), 3);

    // Switching segments empties the search field and shows the whole segment.
    screen->searchField()->setText("photo");
    screen->segmentClickAction(1);
    screen->segmentClickAction(0);
    EXPECT_TRUE(screen->searchField()->text().isEmpty());
    EXPECT_EQ(shownNames().size(), 5);
}

TEST_F(UninstallScreenTest, SortingSharesOneDirectionFlagAcrossColumns)
{
    for (const char* name : {"b", "C", "a"})
        fx.bundle(QString("/Applications/%1.app").arg(name), infoOf(name, QString("org.%1").arg(name)));
    load();
    // The size order differs from the text order: as plain strings "900.00 KB" would rank above
    // "2.00 MB", so the sort must compare amounts.
    const QHash<QString, QString> sizes{{"a", "2.00 MB"}, {"b", "900.00 KB"}, {"C", "0KB"}};
    for (const AMAppItemPtr& i : screen->showListArr()) {
        i->size = sizes.value(i->name);
        // Marks the sizes as already requested; otherwise showing the cells could start a
        // measurement that overwrites the prepared values.
        i->bIsGetSize = true;
    }
    screen->tableViewDidClickTableColumn(UninstallTableModel::Version); // not sortable
    EXPECT_FALSE(screen->isSort());
    screen->tableViewDidClickTableColumn(UninstallTableModel::Size);
    EXPECT_EQ(shownNames(), (QStringList{"a", "b", "C"})); // largest first
    EXPECT_EQ(screen->tableView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Size was sorted descending, so this click on another column flips the shared flag to
    // ascending instead of starting again with descending.
    screen->tableViewDidClickTableColumn(UninstallTableModel::AppName);
    // Capital letters have lower character codes than small ones, so "C" comes before "a".
    EXPECT_EQ(shownNames(), (QStringList{"C", "a", "b"})); // ascending, case-sensitive
    EXPECT_EQ(screen->tableView()->horizontalHeader()->sortIndicatorSection(),
              int(UninstallTableModel::AppName));
    EXPECT_EQ(screen->fullList(0).size(), 3);
}

TEST_F(UninstallScreenTest, SizesAreMeasuredOffTheUiThreadOncePerRecord)
{
    fx.bundle("/Applications/Big.app", infoOf("Big", "org.example.big"), false, 2500000);
    load();
    const AMAppItemPtr item = screen->showListArr().first();
    QSignalSpy filled(screen.get(), &UninstallViewController::sizeFilled);
    const QModelIndex cell = screen->model()->index(0, UninstallTableModel::Size);
    // Asking for the cell's text starts the measurement and returns the placeholder at once, so
    // the table never waits for the disk.
    EXPECT_EQ(screen->model()->data(cell, Qt::DisplayRole).toString(), "0KB");
    // Set when the measurement is requested and not when it ends, which keeps a second request for
    // the same cell from starting another.
    EXPECT_TRUE(item->bIsGetSize);
    // wait() reacts only to new signals, so waiting after the signal has already come would run
    // into the timeout.
    if (filled.isEmpty()) {
        ASSERT_TRUE(filled.wait(10000));
    }
    // Units are decimal: 2500000 / 1000000 = 2.50. The small Info.plist disappears in the
    // rounding.
    EXPECT_EQ(item->size, "2.50 MB");
    screen->model()->data(cell, Qt::DisplayRole);
    // Gives a possible second result the chance to arrive before the signals are counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(filled.size(), 1);
}

TEST_F(UninstallScreenTest, FourRecordsGoQuarterByQuarterAndTheListForgetsTheApplication)
{
    const QString app = fx.bundle("/Applications/Foo.app", infoOf("Foo", "org.example.foo"), false, 3000);
    const QString prefs = fx.file("/Users/tester/Library/Preferences/org.example.foo.plist", 1000);
    // The match is the folder Foo, so that is the record; the file only gives it a size. This is
    // why its parent folder is checked at the end.
    const QString caches = fx.file("/Users/tester/Library/Caches/Foo/data", 2000);
    const QString logs = fx.file("/Users/tester/Library/Logs/Foo.log", 500);
    fx.bundle("/Applications/Other.app", infoOf("Other", "org.example.other"));
    load();
    screen->oneAppRemove(rowOf("Foo"));
    AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->allRelaltedFiles().size(), 1);
    // The bundle plus one match each in Preferences, Caches and Logs; all four start ticked.
    ASSERT_EQ(w->allRelaltedFiles().first().size(), 4);
    EXPECT_EQ(w->selectDeletePath().size(), 4);
    EXPECT_EQ(w->checkBoxImage(w->groupRow(0)), "checkbox-checked");
    // Summed from the records' size texts, as the window shows them, so their rounding is
    // included. The raw byte counts of the files would not have to give the same text.
    quint64 expected = 0;
    for (const AMAppItemPtr& r : w->allRelaltedFiles().first())
        expected += CommUti::volSpaceFromString(r->size);
    EXPECT_EQ(w->sizeText(w->groupRow(0)), CommUti::convertVolSpace(expected));

    EXPECT_EQ(confirmAndWait(), (QList<int>{25, 50, 75, 100}));
    UninstallProgressWindowController* progress = w->progressWindow();
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isEndViewShown());
    EXPECT_EQ(progress->messageText(),
              QString("BrindleMac管家已成功删除所选应用程序和所有相关文件。释放%1磁盘空间。")
                  .arg(CommUti::convertVolSpace(expected)));
    for (const QString& p : {app, prefs, QFileInfo(caches).absolutePath(), logs})
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();

    // Closing the progress window takes Foo off the list without a new scan; Other stays.
    progress->okButton()->click();
    EXPECT_EQ(shownNames(), QStringList{"Other"});
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UninstallScreenTest, RecordsThatAllFailStillEndWithZeroFreed)
{
    load();
    // Opened without the screen and given handmade records, because a scan would not produce paths
    // that cannot be removed.
    AMRelatedFilesWindowController w(&parent);
    auto record = [](const QString& path) {
        auto r = std::make_shared<AMAppItem>();
        r->setPath(path);
        r->name = path;
        r->size = "1.00 KB";
        return r;
    };
    // A relative path fails in the removal service, a home folder is refused before it.
    w.setAllRelaltedFiles({{record("not/absolute"), record(fx.home())}});
    w.setRemoveDelay(0);
    QSignalSpy finished(&w, &AMRelatedFilesWindowController::removalFinished);
    w.open();
    w.uninstallButton()->click();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(w.isFail());
    // A record that fails adds nothing to the freed total: two records of 1.00 KB each still give
    // 0.00 KB.
    EXPECT_EQ(w.progressWindow()->messageText(),
              "BrindleMac管家已成功删除所选应用程序和所有相关文件。释放0.00 KB磁盘空间。");
    EXPECT_TRUE(QFileInfo(fx.home()).isDir());
}

TEST_F(UninstallScreenTest, TickRulesAndCancelLeaveEverythingAsItWas)
{
    const QString a = fx.bundle("/Applications/A.app", infoOf("A", "org.example.a"));
    const QString b = fx.bundle("/Applications/B.app", infoOf("B", "org.example.b"));
    // Starts with neither application's name nor identifier, so only the link to it becomes a
    // record.
    const QString shared = fx.folder("/Users/tester/Library/Caches/org.example.shared");
    TestEnv::symlink(shared,
                     fx.home() + "/Library/Caches/org.example.a-link"); // a link is a record of its own
    fx.file("/Users/tester/Library/Preferences/org.example.a.plist");
    load();
    screen->selectAllButtonAction();
    screen->uninstallAppButtonAction();
    AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
    ASSERT_EQ(w->allRelaltedFiles().size(), 2);
    // The order of the groups follows the folder listing, so A's group is looked up by the name of
    // its first record, the bundle.
    const int groupA = w->allRelaltedFiles()[0].first()->name == "A" ? 0 : 1;

    // Untick one record: the group is half; a click ticks it all; a second click none.
    w->clickCheckBox(w->recordRow(groupA, 1));
    EXPECT_EQ(w->checkBoxImage(w->groupRow(groupA)), "checkbox-halfchecked");
    EXPECT_EQ(w->checkBoxImage(w->recordRow(groupA, 1)), "checkbox-unsel");
    w->clickCheckBox(w->groupRow(groupA));
    EXPECT_EQ(w->checkBoxImage(w->groupRow(groupA)), "checkbox-checked");
    w->clickCheckBox(w->groupRow(groupA));
    EXPECT_EQ(w->checkBoxImage(w->groupRow(groupA)), "checkbox-unsel");
    // The other group was still fully ticked, so one click clears it. With nothing ticked in
    // either group the button must be disabled.
    w->clickCheckBox(w->groupRow(1 - groupA));
    EXPECT_TRUE(w->selectDeletePath().isEmpty());
    EXPECT_FALSE(w->uninstallButton()->isEnabled());

    // Ticks one record again, so that cancelling happens with something selected for removal.
    w->clickCheckBox(w->recordRow(groupA, 1));
    w->cancelButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    for (const QString& p : {a, b, shared})
        EXPECT_TRUE(QFileInfo::exists(p));
    EXPECT_EQ(screen->fullList(0).size(), 2);
    // Cancelling keeps the ticks on the main screen too, so the user can go back to the same
    // selection.
    EXPECT_EQ(screen->selectionList(0).size(), 2);
}

TEST_F(UninstallScreenTest, AFolderTwoApplicationsShareIsListedAndHandedOverTwice)
{
    fx.bundle("/Applications/Suite.app", infoOf("Suite", "org.suite.one"));
    fx.bundle("/Applications/Suite Tools.app", infoOf("Suite Tools", "org.suite.tools"));
    // "Suite Tools Data" starts with both "Suite" and "Suite Tools", so each application claims
    // the folder.
    const QString shared = fx.file("/Users/tester/Library/Application Support/Suite Tools Data/db", 3000);
    load();
    screen->selectAllButtonAction();
    screen->uninstallAppButtonAction();
    AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
    ASSERT_EQ(w->allRelaltedFiles().size(), 2);
    for (const QList<AMAppItemPtr>& group : w->allRelaltedFiles()) {
        // Each group holds its bundle and the shared folder.
        ASSERT_EQ(group.size(), 2);
        EXPECT_EQ(group[1]->path(), QFileInfo(shared).absolutePath());
    }
    // Compares pointers: the records have the same path but are separate objects, so each can be
    // ticked by itself.
    EXPECT_NE(w->allRelaltedFiles()[0][1], w->allRelaltedFiles()[1][1]); // two records
    quint64 freed = 0; // each record counts, the shared folder twice
    for (const QList<AMAppItemPtr>& group : w->allRelaltedFiles())
        for (const AMAppItemPtr& r : group)
            freed += CommUti::volSpaceFromString(r->size);
    // The 3000 bytes of the shared folder enter twice, hence at least 6000.
    EXPECT_GE(freed, 6000u);
    // Four records, four reports: the shared folder's second record is reported like the others
    // even though the first removal already took the folder.
    EXPECT_EQ(confirmAndWait(), (QList<int>{25, 50, 75, 100}));
    EXPECT_FALSE(QFileInfo::exists(shared));
    EXPECT_TRUE(w->progressWindow()->messageText().contains(CommUti::convertVolSpace(freed)));
}

TEST_F(UninstallScreenTest, UntickingTheBundleRemovesOnlyItsRelatedFiles)
{
    const QString app = fx.bundle("/Applications/Keep.app", infoOf("Keep", "org.example.keep"));
    const QString prefs = fx.file("/Users/tester/Library/Preferences/org.example.keep.plist");
    load();
    screen->oneAppRemove(0);
    AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
    w->clickCheckBox(w->recordRow(0, 0));
    // Only the preference file is still ticked, so its report is the single one and stands at 100.
    EXPECT_EQ(confirmAndWait(), QList<int>{100});
    EXPECT_TRUE(QFileInfo::exists(app));
    EXPECT_FALSE(QFileInfo::exists(prefs));
    w->progressWindow()->okButton()->click();
    // The application leaves the list although its bundle is still on disk; the refresh below
    // reads the disk and brings it back.
    EXPECT_TRUE(screen->showListArr().isEmpty()); // until the next refresh
    screen->refButtonAction();
    EXPECT_EQ(shownNames(), QStringList{"Keep"});
}

// With an installer: a package whose removal would take others waits for the user's own tick.
TEST_F(UninstallScreenTest, APackageThatTakesOthersIsRemovedOnlyWhenTickedAfterSeeingThem)
{
    // Replaces the macOS inventory the fixture installed with one scripted in memory. The fixture
    // now only provides the temporary folder, and this must happen before load() scans.
    fake::Installed fakes = fake::installPlatform();
    fake::AppInventory& inventory = *fakes.appInventory;
    const QString entry = TestEnv::writeFile(fx.root() + "/share/kate.desktop", "x");
    const QString config = TestEnv::writeFile(fx.root() + "/config/kate/katerc", "x");
    platform::InstalledItem kate;
    kate.path = entry;
    kate.name = "Kate";
    kate.nameKey = "kate";
    kate.bundleID = "org.kde.kate";
    kate.installer = platform::Installer::Deb;
    kate.package = "kate";
    kate.knownBytes = 5000;
    // "apps" is just a key that links the segment to its items; no such folder exists on disk.
    inventory.segments[0] = {"apps"};
    inventory.itemsByFolder["apps"] = {kate};
    // Preferences are searched in this folder, where "kate" matches the item and becomes its
    // second record.
    inventory.related[int(platform::RelatedKind::Preferences)] = {fx.root() + "/config"};
    // Scripts the answer that removing kate also takes kate-plugins, which ends up in the record's
    // alsoRemoves.
    inventory.takesAlso["kate"] = {"kate-plugins"};
    load();

    screen->oneAppRemove(0);
    AMRelatedFilesWindowController* w = screen->relatedFilesWindow();
    ASSERT_EQ(w->allRelaltedFiles().first().size(), 2);
    EXPECT_EQ(w->allRelaltedFiles().first().first()->alsoRemoves, QStringList{"kate-plugins"});
    // The package starts unticked because it takes another one along, while the row's text names
    // that other package.
    EXPECT_EQ(w->checkBoxImage(w->recordRow(0, 0)), "checkbox-unsel");
    EXPECT_TRUE(w->groupRow(0)->child(0)->text(1).contains("kate-plugins"));
    confirmAndWait();
    // Confirming without touching the tick removes the configuration only; the installer is never
    // asked.
    EXPECT_TRUE(inventory.installerRemovals.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(config));
    w->progressWindow()->okButton()->click();

    // The package is still in the scripted inventory, so the refresh lists Kate again after the
    // first round took it off.
    screen->refButtonAction();
    screen->oneAppRemove(0);
    // Fetched again, since the second request has its own confirmation window.
    w = screen->relatedFilesWindow();
    w->clickCheckBox(w->recordRow(0, 0)); // seen, and ticked
    confirmAndWait();
    EXPECT_EQ(inventory.installerRemovals, QStringList{"kate"});
}

} // namespace

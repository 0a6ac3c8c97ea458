// The shredder screen offscreen: adding items, the check boxes, the shred window and its runs,
// with a fake srm in a resource folder of its own and fake file-system answers.

#include "tools/shredder/FileShareController.h"

#include "common/StringMessage.h"
#include "tests/support/FakeFileSystems.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/shredder/EraseLevel.h"
#include "tools/shredder/FileShareListModel.h"
#include "tools/shredder/NTFSWindowController.h"
#include "tools/shredder/ShredSelectAllButton.h"
#include "widgets/DropArea.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a FileShareController on a plain widget and checks what the list, the buttons and the
// shred window show. SetUp gives each test a fresh temporary folder, a scripted srm and a fake
// platform, and installs them before the controller is built. Items enter through addPathArr, the
// chooser or a drop. The erase button then opens a ShredProgressWindowController, whose own
// buttons carry the run to a result view. The script logs a line per call, so the log shows which
// items reached srm and when a run has started.
class ShredScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test works with
        // paths under an invalid folder.
        ASSERT_TRUE(m_dir.isValid());
        m_resources = m_dir.filePath("Resources");
        m_files = m_dir.filePath("files");
        QDir().mkpath(m_files);
        // The real resources (for the support link), with a fake srm beside them.
        QDir().mkpath(m_resources);
        QFile::copy(QStringLiteral(BRINDLE_RESOURCE_DIR "/StringMessage.plist"),
                    m_resources + "/StringMessage.plist");
        // The log line is written first, so a call counts as soon as srm starts. A name containing
        // "block" then sends one progress line to descriptor 3 and sleeps, which holds the run
        // open until it is stopped. Because of exec, sleep takes over the shell's process, so
        // ending that process leaves no child behind. Other items are simply deleted.
        TestEnv::writeScript(
            m_resources, "srm",
            "printf '%s %s\\n' \"$1\" \"$3\" >> '" + QFile::encodeName(srmLog()) +
                "'\ncase \"$3\" in *block*) printf 'pass 2/3 bytes 250/1000\\n' >&3; exec sleep 60;; esac\n"
                "rm -f -- \"$3\"\n");
        m_platform = fake::installPlatform(m_resources);
        auto fs = std::make_unique<FakeFileSystems>();
        // The raw pointer is taken before the move, which leaves fs empty. From then on the
        // platform owns the fake, and m_fs only borrows it so that a test can change the answers.
        m_fs = fs.get();
        platform::current().setFileSystems(std::move(fs));
        m_window.resize(760, 580);
        m_controller = std::make_unique<FileShareController>(&m_window);
        // Watches the model through all the changes a test makes. In Warning mode an inconsistency
        // is printed as a warning and does not by itself fail the test.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_controller->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        // The default chooser never calls its callback, so no dialog can block a test and a click
        // on an add button adds nothing. A test that needs items from it sets its own.
        m_controller->setChooser([](QWidget*, std::function<void(QStringList)>) {});
    }
    void TearDown() override
    {
        // Closes windows that a test left open, such as a shred window or a notice.
        // topLevelWidgets returns a list by value, so closing windows does not disturb the loop;
        // m_window is passed over because it is a member of the fixture.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &m_window && w->isVisible())
                w->close();
    }

    QString srmLog() const { return m_dir.filePath("srm.log"); }
    // Counts newlines, one per script start. The log does not exist until srm has run once, so a
    // failed open means 0 calls.
    int srmCalls() const
    {
        QFile f(srmLog());
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // The default of 1500 bytes feeds the sums checked later: two such files show as 3.00 KB.
    QString file(const QString& name, qint64 size = 1500)
    {
        return TestEnv::writeSizedFile(m_files + "/" + name, size);
    }
    // Keeps the order of the controller's list, so comparisons with it also check the order of
    // adding.
    QStringList listed() const
    {
        QStringList urls;
        for (const FileObjPtr& r : m_controller->valueArr())
            urls << r->url;
        return urls;
    }
    QString cell(int row, int column) const
    {
        return m_controller->model()->index(row, column).data().toString();
    }
    ShredProgressWindowController* openShredWindow()
    {
        m_controller->eraseButton()->click();
        return m_controller->shredWindow();
    }
    // Runs the erase from the confirmation view to a result view.
    void waitForResult(ShredProgressWindowController* w)
    {
        // The wait keeps the event loop running, which the erase needs to make progress. A timeout
        // after 60 seconds is recorded as a failure, but the ASSERT only leaves this helper, so
        // the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w->currentView() == w->successBlowView() || w->currentView() == w->failBlowView(); },
            60000));
    }

    QTemporaryDir m_dir;
    QString m_resources, m_files;
    fake::Installed m_platform{};
    FakeFileSystems* m_fs = nullptr;
    QWidget m_window;
    // Declared after m_window, so it is destroyed first and the widget it was given outlives it.
    // For the same reason m_tester goes before the controller whose model it watches.
    std::unique_ptr<FileShareController> m_controller;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Uses both ways in, addPathArr and the drop area's signal, because duplicates must be caught
// across them and not just within one call.
TEST_F(ShredScreen, AddsEachPathOnceAndStopsAtTheRootFolder)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt"), d = file("d.txt"),
                  e = file("e.txt");
    EXPECT_EQ(m_controller->currentPage(), m_controller->startPage());
    m_controller->addPathArr({a, b});
    // With its trailing slash the first path differs as text from the listed one but names the
    // same file, so a plain string comparison would list it twice.
    emit m_controller->listDropView()->pathsDropped({a + "/", c, b}); // dropped again, and one new
    // The root folder ends the addition at its place: d comes before it and is kept, e comes after
    // it and is left out, which gives a, b, c, d.
    m_controller->addPathArr({d, "/", e});
    EXPECT_EQ(listed(), (QStringList{a, b, c, d}));
    EXPECT_EQ(m_controller->currentPage(), m_controller->listPage());
    EXPECT_EQ(m_controller->model()->rowCount(), 4);

    // Image data without paths, and "/" alone, add nothing.
    emit m_controller->listDropView()->pathsDropped({});
    m_controller->addPathArr({"/"});
    EXPECT_EQ(listed().size(), 4);
}

TEST_F(ShredScreen, TheChooserAndTheDropAreasAddItems)
{
    const QString a = file("a.txt"), b = file("b.txt"), c = file("c.txt");
    int chooserOpened = 0;
    // Answers at once with the same file on each opening, so the count of openings can rise while
    // the list stays at one entry.
    m_controller->setChooser([&](QWidget*, std::function<void(QStringList)> done) {
        ++chooserOpened;
        done({a});
    });
    m_controller->startPage()->findChild<QPushButton*>("startAddButton")->click();
    EXPECT_EQ(listed(), QStringList{a});
    // The second of three ways to open the chooser: the start page's button, a click on the drop
    // area itself, and the list page's button.
    QTest::mouseClick(m_controller->listDropView(), Qt::LeftButton);
    m_controller->listPage()->findChild<QPushButton*>("listAddButton")->click();
    EXPECT_EQ(chooserOpened, 3);
    EXPECT_EQ(listed(), QStringList{a});

    m_controller->getView()->resize(760, 580);
    m_window.show();
    // Sends a drag enter and then the drop, the order in which a real drag arrives. sendEvent
    // returns only after the target has handled the event, so the list can be checked right away.
    auto drop = [](QWidget* target, QMimeData* data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    QMimeData files;
    // The web address has no local path and must be left out, so three URLs add only b and c.
    files.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(c), QUrl("https://example.com/x")});
    drop(m_controller->listDropView(), &files);
    EXPECT_EQ(listed(), (QStringList{a, b, c}));
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    drop(m_controller->listDropView(), &image);
    EXPECT_EQ(listed().size(), 3);
}

TEST_F(ShredScreen, RowsShowKindSizeAndType)
{
    const QString folder = m_files + "/folder";
    file("folder/inner.txt");
    const QString text = file("notes.TXT", 2500);
    QDir().mkpath(m_files + "/Tool.app");
    // Three kinds of row: a plain folder, a file, and a folder with an extension. A folder shows
    // "--" even though this one holds 1500 bytes, and 2500 bytes show as 2.50 KB, so a KB here is
    // 1000 bytes.
    m_controller->addPathArr({folder, text, m_files + "/Tool.app"});
    using M = FileShareListModel;
    EXPECT_EQ(cell(0, M::Name), "folder");
    EXPECT_EQ(cell(0, M::Path), folder);
    EXPECT_EQ(cell(0, M::Size), "--");
    EXPECT_EQ(cell(0, M::Type), "Folder");
    EXPECT_EQ(cell(1, M::Size), "2.50 KB");
    // The extension is shown with the case it has in the file name.
    EXPECT_EQ(cell(1, M::Type), "TXT");
    // Tool.app is a folder on disk, but its extension takes the place of "Folder".
    EXPECT_EQ(cell(2, M::Type), "app");
    EXPECT_FALSE(m_controller->model()->index(0, M::Name).data(Qt::DecorationRole).value<QIcon>().isNull());
    QStringList ids;
    // Collects the identifiers in column order, so moving a column or renaming its identifier
    // fails the comparison.
    for (int c = 0; c < M::ColumnCount; ++c)
        ids << m_controller->model()->headerData(c, Qt::Horizontal, M::IdentifierRole).toString();
    EXPECT_EQ(ids, (QStringList{"CheckBox", "name", "path", "size", "type"}));
}

TEST_F(ShredScreen, AnNtfsFirstPathRefusesTheWholeAddition)
{
    QDir().mkpath(m_files + "/ntfs");
    // Only the folder is given the type; the file inside has no entry of its own and takes its
    // answer from the folder.
    m_fs->types.insert(m_files + "/ntfs", "ntfs");
    const QString onNtfs = file("ntfs/x.doc"), other = file("y.doc");

    // The first path decides for the whole call: y.doc is not on NTFS, yet it is refused together
    // with x.doc.
    m_controller->addPathArr({onNtfs, other});
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(m_controller->currentPage(), m_controller->startPage());
    auto* notice = m_window.findChild<NTFSWindowController*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    // The fake workspace records the URL instead of opening a browser, so the link can be
    // compared.
    notice->openSupportPage();
    EXPECT_EQ(m_platform.workspace->openedUrls, QList<QUrl>{QUrl(LocalizedLinks::GetUrl("SupportTeam"))});
    notice->okButton()->click();

    // The same two files in the other order are both accepted, since the path in front is not on
    // NTFS.
    m_controller->addPathArr({other, onNtfs});
    EXPECT_EQ(listed(), (QStringList{other, onNtfs}));
}

// New rows start checked, so the button begins as fully checked and the erase button enabled. The
// test then goes through none, some and all, and ends with an empty list.
TEST_F(ShredScreen, SelectAllFollowsTheChecksAndGatesErase)
{
    m_controller->addPathArr({file("1"), file("2"), file("3")});
    ShredSelectAllButton* all = m_controller->selectAllButton();
    EXPECT_EQ(all->imageName(), "checkbox-checked");
    EXPECT_TRUE(m_controller->eraseButton()->isEnabled());

    all->click();
    // The state is 0 when nothing is checked and 2 when all rows are; the image name follows it.
    EXPECT_EQ(m_controller->returnSelectAllState(), 0);
    EXPECT_EQ(all->imageName(), "checkbox-unsel");
    EXPECT_FALSE(m_controller->eraseButton()->isEnabled());

    QTableView* table = m_controller->tableView();
    table->resize(700, 300);
    const QModelIndex box = m_controller->model()->index(1, FileShareListModel::CheckBox);
    // Emits the table's signal directly, so the test does not depend on where the cell is drawn.
    // One row of three is now checked, which gives the half-checked image and enables erasing
    // again.
    emit table->clicked(box);
    EXPECT_EQ(all->imageName(), "checkbox-halfchecked");
    EXPECT_TRUE(m_controller->eraseButton()->isEnabled());
    EXPECT_TRUE(box.data(FileShareListModel::SelectedRole).toBool());

    all->click(); // some -> all
    EXPECT_EQ(m_controller->returnSelectAllState(), 2);

    m_controller->emptyList();
    EXPECT_EQ(m_controller->currentPage(), m_controller->startPage());
    all->click(); // nothing on an empty list
    EXPECT_EQ(m_controller->returnSelectAllState(), 0);
}

TEST_F(ShredScreen, ErasingTwoOfThreeLeavesTheUncheckedOne)
{
    const QString a = file("a"), b = file("b"), c = file("c");
    m_controller->addPathArr({a, b, c});
    // Unchecks b, the middle row, so the run has to pick records by their check and not by a
    // continuous range.
    m_controller->toggleRecord(1);

    // The spy is connected before the window opens, so the measuring signal cannot be missed.
    QSignalSpy measured(m_controller.get(), &FileShareController::eraseSizesMeasured);
    ShredProgressWindowController* w = openShredWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(m_controller->isCanClick());
    EXPECT_EQ(w->currentView(), w->makeSureView());
    EXPECT_EQ(w->formatTypeText()->text(), EraseLevel::label(0));
    // Under the question: the two checked items and their 1500 bytes each.
    ASSERT_TRUE(measured.wait(10000));
    EXPECT_EQ(w->summaryLabel()->text(), "共2项，大小：3.00 KB");
    w->continueButton()->click();
    EXPECT_EQ(w->titleText()->text(), "BrindleMac关键");
    waitForResult(w);
    EXPECT_EQ(w->currentView(), w->successBlowView());
    // Gathers only labels that are shown within w; a hidden label holding the right text would not
    // count.
    QStringList shown;
    for (const QLabel* l : w->successBlowView()->findChildren<QLabel*>())
        if (l->isVisibleTo(w))
            shown << l->text();
    EXPECT_TRUE(shown.contains("已擦除2项，释放3.00 KB磁盘空间。")) << shown.join('|').toStdString();
    EXPECT_EQ(srmCalls(), 2);

    EXPECT_EQ(listed(), QStringList{b});
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(a) || QFileInfo::exists(c));
    // This list holds the successes of the run too, with the outcome in failStr, so two erased
    // items give two entries.
    ASSERT_EQ(m_controller->deleteErrorArr().size(), 2);
    for (const FileObjPtr& r : m_controller->deleteErrorArr())
        EXPECT_EQ(r->failStr, "Erased");
    EXPECT_EQ(m_controller->currentPage(), m_controller->startPage());
    EXPECT_FALSE(m_controller->eraseButton()->isEnabled());
    EXPECT_EQ(m_controller->selectAllButton()->imageName(), "checkbox_no");
    // The screen stays locked after the run has ended; only closing the result with OK, below,
    // unlocks it.
    EXPECT_FALSE(m_controller->isCanClick());

    w->okButton()->click();
    EXPECT_TRUE(m_controller->isCanClick());
}

TEST_F(ShredScreen, StoppingDuringTheFirstOfThreeReportsTheRestFailed)
{
    const QStringList paths = {file("1-block"), file("2"), file("3")};
    m_controller->addPathArr(paths);
    ShredProgressWindowController* w = openShredWindow();
    w->continueButton()->click();
    // Waiting for the log line proves that srm is running on the first file, so the stop hits a
    // run in progress and not one about to start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return srmCalls() == 1; }, 30000));
    // What srm says of the file it overwrites: the pass and how much of it is done.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w->passLabel()->text().isEmpty(); }, 30000));
    // Comes from the script's line "pass 2/3 bytes 250/1000": pass 2 of 3, and 250 of 1000 bytes
    // is 25%.
    EXPECT_EQ(w->passLabel()->text(), "当前文件：第2遍（共3遍），已完成25%");
    w->reject(); // a running erase cannot be closed away
    EXPECT_TRUE(w->isVisible());
    w->stopButton()->click();
    // The click shows the cancelling note and disables the button at once, before the result view
    // appears, so a second stop cannot be requested.
    EXPECT_TRUE(w->cancelNodeLabel()->isVisibleTo(w));
    EXPECT_FALSE(w->stopButton()->isEnabled());
    waitForResult(w);

    EXPECT_EQ(w->currentView(), w->failBlowView());
    EXPECT_EQ(w->failedNodeLable()->text(), "用户取消了操作。");
    // Files 2 and 3 never reached srm, yet the result lists all three as failed, so nobody takes
    // an untouched file for an erased one.
    EXPECT_EQ(srmCalls(), 1);
    ASSERT_EQ(m_controller->deleteErrorArr().size(), 3);
    for (const FileObjPtr& r : m_controller->deleteErrorArr())
        EXPECT_EQ(r->failStr, "Failed") << r->url.toStdString();
    for (const QString& p : paths)
        EXPECT_TRUE(QFileInfo::exists(p));
}

TEST_F(ShredScreen, TheConfirmationWarnsAboutSolidStateAndCopyOnWrite)
{
    // One pair of file-system answers with the words the warning must contain. The two causes are
    // independent, so the last case expects both.
    struct Case {
        platform::Medium medium;
        QString type;
        QStringList words; // empty: no warning
    };
    const QList<Case> cases = {
        {platform::Medium::Rotational, "ext4", {}},
        {platform::Medium::SolidState, "ext4", {"固态硬盘"}},
        {platform::Medium::Rotational, "btrfs", {"写时复制"}},
        {platform::Medium::SolidState, "zfs", {"固态硬盘", "写时复制"}},
    };
    m_controller->addPathArr({file("x")});
    for (const Case& c : cases) {
        // The answers are set on the folder that holds the item. Each insert replaces the previous
        // case's value, so one listed file serves all four cases.
        m_fs->media.insert(m_files, c.medium);
        m_fs->types.insert(m_files, c.type);
        ShredProgressWindowController* w = openShredWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->mediumWarningLabel()->isVisibleTo(w), !c.words.isEmpty()) << c.type.toStdString();
        for (const QString& word : c.words)
            EXPECT_TRUE(w->mediumWarningLabel()->text().contains(word));
        w->cancelButton()->click();
        // The pointer may be cleared only after the event loop has run. Without this wait the next
        // round could get the old window back.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_controller->shredWindow() == nullptr; }));
        EXPECT_TRUE(m_controller->isCanClick());
    }
}

TEST_F(ShredScreen, TheLevelMenuStoresTheChoiceAndClosesItself)
{
    // Set before the window opens, because the window reads the stored tag for its first text: tag
    // 4 shows the level with 3 passes.
    m_platform.defaults->values.insert("EraserTimesTag", 4);
    m_controller->addPathArr({file("x")});
    ShredProgressWindowController* w = openShredWindow();
    EXPECT_EQ(w->formatTypeText()->text(), "DoD 5220.22-M (3次)");

    w->levelButton()->click();
    FormatLTypeViewController* menu = w->menu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // An opened menu closes by itself after 2 seconds unless the pointer enters it, which stops
    // the timer.
    EXPECT_TRUE(w->menuCloseTimer().isActive());
    EXPECT_EQ(w->menuCloseTimer().interval(), 2000);
    w->mouseEixtView(false); // the pointer entered: it stays
    EXPECT_FALSE(w->menuCloseTimer().isActive());
    // A second opening must not start the timer again, or the menu would close under a pointer
    // that is already inside.
    w->openMenuAction(); // already open: ignored
    EXPECT_FALSE(w->menuCloseTimer().isActive());

    // The row number is the tag. Choosing row 6 stores tag 6 together with its pass count of 7,
    // syncs the defaults, updates the text and closes the menu.
    menu->rowButton(6)->click();
    EXPECT_EQ(m_platform.defaults->values.value("EraserTimes").toInt(), 7);
    EXPECT_EQ(m_platform.defaults->values.value("EraserTimesTag").toInt(), 6);
    EXPECT_GE(m_platform.defaults->syncCount, 1);
    EXPECT_EQ(w->formatTypeText()->text(), "DoD 5220.22-M ECE (7次)");
    EXPECT_FALSE(menu->isVisible());

    w->openMenuAction();
    EXPECT_TRUE(menu->isVisible());
    w->mouseEixtView(true); // the pointer left: closes at once
    EXPECT_FALSE(menu->isVisible());
    w->selectFormatbyType(9); // out of range: the text stays
    EXPECT_EQ(w->formatTypeText()->text(), "DoD 5220.22-M ECE (7次)");
}

} // namespace

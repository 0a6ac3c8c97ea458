// The disk manager's screen offscreen, on a fake diskutil: the table, the button rules, and every
// operation with its dialogs, its exact arguments and its failure report.

#include "base/Log.h"
#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "tests/disk/DiskFixture.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"
#include "tools/disk/DiskCellView.h"
#include "tools/disk/DiskViewController.h"
#include "tools/disk/FirstAidRun.h"
#include "tools/disk/FormatEndViewController.h"
#include "tools/disk/FormatTypePopover.h"
#include "tools/disk/FristAidViewController.h"
#include "tools/disk/MakeSureFormatViewController.h"
#include "tools/disk/RenameViewController.h"
#include "tools/disk/ShowAidViewControllrt.h"
#include "tools/disk/WatchMountUnmount.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using disktest::entry;
using disktest::info;

namespace {

// The LL makes the product 64-bit, so sizes built from it, such as 500 * kGB, are worked out in 64
// bits. The units are decimal: 1 GB is 1,000,000,000 bytes.
constexpr qint64 kGB = 1000LL * 1000 * 1000;

// id is used as the device identifier, and keys holds the values handed to info() beside it.
// Leaving a key out is part of the test data: SPARE below has no DiskUUID, and the eject test
// depends on that.
struct Vol {
    const char* id;
    QVariantMap keys;
};

// One disk per volume, so each is listed by its own info plist.
void writeVolumes(disktest::DiskFixture& f, const QList<Vol>& volumes)
{
    QVariantList disks;
    for (const Vol& v : volumes) {
        const QString id = QLatin1String(v.id);
        // Volume disk2s1 becomes the single partition of a disk called disk2s1-disk. The suffix
        // keeps the made-up disk from sharing an identifier with the volume.
        disks << QVariantMap{{"DeviceIdentifier", id + "-disk"}, {"Partitions", QVariantList{entry(id)}}};
        f.setInfo(id, info(id, v.keys));
    }
    f.setDisks(disks);
}

// Three internal volumes come first, then two ejectable ones, and the row numbers in the tests
// follow from that. Position matters too: EmptyAndExternalOnlyLists takes USB as kMachine[3].
// SPARE has no mount point, file system, free space or UUID, which makes it the case for an
// unmounted volume with little known about it.
const QList<Vol> kMachine = {
    {"disk1s1",
     {{"VolumeName", "Macintosh HD"},
      {"FilesystemName", "APFS"},
      {"MountPoint", "/"},
      {"Ejectable", false},
      {"TotalSize", 500 * kGB},
      {"FreeSpace", 120 * kGB},
      {"DiskUUID", "U-SYS"}}},
    {"disk3s2",
     {{"VolumeName", "Work"},
      {"FilesystemName", "MS-DOS FAT32"},
      {"MountPoint", "/Volumes/Work"},
      {"Ejectable", false},
      {"TotalSize", 64 * kGB},
      {"FreeSpace", 10 * kGB},
      {"DiskUUID", "U-WORK"}}},
    {"disk4s1",
     {{"VolumeName", "Win"},
      {"FilesystemName", "Windows NT Filesystem (NTFS)"},
      {"MountPoint", "/Volumes/Win"},
      {"Ejectable", false},
      {"TotalSize", 100 * kGB},
      {"FreeSpace", 50 * kGB},
      {"DiskUUID", "U-WIN"}}},
    {"disk2s1",
     {{"VolumeName", "USB"},
      {"FilesystemName", "ExFAT"},
      {"MountPoint", "/Volumes/USB"},
      {"Ejectable", true},
      {"TotalSize", 16 * kGB},
      {"FreeSpace", 9 * kGB},
      {"DiskUUID", "U-USB"}}},
    {"disk5s1", {{"VolumeName", "SPARE"}, {"Ejectable", true}, {"TotalSize", 4 * kGB}}},
};

// Every test writes its disks first, calls open() to build the screen and wait for its first list,
// and then drives the controller directly. Waits are on signals with a 20 second limit. Delays
// inside the program are skipped with fixture.fireTimers(), so no test has to sit through them.
class DiskScreenTest : public ::testing::Test {
protected:
    // The disks must be in place before the controller exists, because building it is enough to
    // start the first scan. A test that needs other disks writes them again before it calls
    // open().
    void SetUp() override { writeVolumes(fixture, kMachine); }

    void TearDown() override
    {
        // The controller has to go before its parent. A QObject parent deletes its children, so
        // deleting parent first could destroy the controller while the unique_ptr still points at
        // it, and it would then be deleted twice.
        controller.reset();
        delete parent;
    }

    DiskViewController* open()
    {
        controller = std::make_unique<DiskViewController>(parent);
        // The spy can only be attached once the controller exists, so this relies on the first
        // volumesUpdated arriving later through the event loop. A list published inside the
        // constructor would be missed, and the wait would run out after 20 seconds.
        QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
        EXPECT_TRUE(published.wait(20000));
        return controller.get();
    }

    // Runs an operation and waits for its end.
    void finish(const std::function<void()>& action)
    {
        // The spy is connected before the action, since an operation may end before action()
        // returns. QSignalSpy::wait() looks for a further signal, so it is called only when none
        // has arrived yet; otherwise it would sit out the full 20 seconds. A failed ASSERT here
        // leaves this helper but not the test that called it.
        QSignalSpy done(controller.get(), &DiskViewController::operationFinished);
        action();
        if (done.isEmpty()) {
            ASSERT_TRUE(done.wait(20000));
        }
    }

    // A refresh that is allowed to run now, and its end.
    void refreshNow()
    {
        // Firing the timers ends the two-second hold that follows an earlier refresh. Without it
        // getallVolumes() would be dropped, no list would be published and the wait below would
        // fail.
        fixture.fireTimers();
        QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
        controller->getallVolumes();
        ASSERT_TRUE(published.wait(20000));
    }

    // Null entries in the sorted list are the section headers, so they are tested before the name
    // is read. The result is a table row with headers counted, so USB is row 5 on the standard
    // machine. If two volumes share a name the first wins, and -1 means there is no such row.
    int rowOf(const QString& name) const
    {
        const auto& rows = controller->allVolumeArrSort();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i] && rows[i]->volumeName == name)
                return i;
        }
        return -1;
    }

    void select(const QString& name)
    {
        // The row count and scan flag are printed on failure because a list that is empty or still
        // being read is a likely reason for a refused selection.
        ASSERT_TRUE(controller->shouldSelectRow(rowOf(name)))
            << name.toStdString() << ": " << controller->allVolumeArrSort().size() << " rows, scanning "
            << controller->isScan();
    }

    // Members are destroyed in reverse order, so the fixture, declared first, outlives the
    // controller that runs on its fake diskutil.
    disktest::DiskFixture fixture;
    QWidget* parent = new QWidget;
    std::unique_ptr<DiskViewController> controller;
};

TEST_F(DiskScreenTest, GroupsHeadersHeightsAndIcons)
{
    open();
    // A null entry stands for a header and is written as "A" so that the whole order fits in one
    // comparison.
    QStringList rows;
    for (const VolumeObjPtr& v : controller->allVolumeArrSort())
        rows << (v ? v->volumeName : QStringLiteral("A"));
    EXPECT_EQ(rows, (QStringList{"A", "Macintosh HD", "Work", "Win", "A", "USB", "SPARE"}));
    // This counts the internal volumes without their header. With 3 of them in rows 1 to 3, the
    // external header falls on row 3 + 1 = 4.
    EXPECT_EQ(controller->inDiskCout(), 3);
    EXPECT_EQ(controller->selectIndex(), 1);
    EXPECT_EQ(controller->selectVolume()->volumeName, "Macintosh HD");
    EXPECT_EQ(controller->systemVolume()->volumeName, "Macintosh HD");

    QTableWidget* table = controller->tableView();
    ASSERT_EQ(table->rowCount(), 7);
    EXPECT_EQ(controller->cell(0)->field("Type")->text(), "内部磁盘");
    EXPECT_EQ(controller->cell(4)->field("Type")->text(), "外部磁盘");
    // isVisibleTo() is used because the window is not shown in this test, and isVisible() is false
    // for every widget of a hidden window. It asks whether the field would appear if its cell did.
    EXPECT_FALSE(controller->cell(1)->field("Type")->isVisibleTo(controller->cell(1)));
    // The selected row is twice as tall, 88 instead of 44, and at the start that is row 1. The
    // checks at the end of the test see the extra height move to row 5 with the selection.
    const QList<int> heights{44, 88, 44, 44, 44, 44, 44};
    for (int row = 0; row < 7; ++row)
        EXPECT_EQ(table->rowHeight(row), heights[row]) << row;
    EXPECT_EQ(controller->cell(1)->iconName(), "ic_disk_os");
    EXPECT_EQ(controller->cell(2)->iconName(), "ic_disk");
    EXPECT_EQ(controller->cell(5)->iconName(), "ic_disk_out");
    // The key "type" is a different field from "Type": the lower-case one holds the file system,
    // the other the section title. SPARE has no FilesystemName, so the fallback text shows.
    EXPECT_EQ(controller->cell(6)->field("type")->text(), "Unknow");
    EXPECT_EQ(controller->cell(5)->field("name")->toolTip(), "USB");
    EXPECT_TRUE(controller->cell(5)->field("size")->text().contains(" / "));
    // Buttons on the selected row only.
    EXPECT_TRUE(controller->cell(1)->button("open")->isVisibleTo(controller->cell(1)));
    EXPECT_FALSE(controller->cell(2)->button("open")->isVisibleTo(controller->cell(2)));

    // Header rows cannot be selected; a volume row can.
    EXPECT_FALSE(controller->shouldSelectRow(0));
    EXPECT_FALSE(controller->shouldSelectRow(4));
    // Capturing starts after the two refused header rows, so the log line found below comes from
    // selecting row 5.
    Log::Capture log;
    EXPECT_TRUE(controller->shouldSelectRow(5));
    EXPECT_TRUE(log.contains("磁盘shouldSelectRow-------------------|5|"));
    EXPECT_EQ(controller->selectVolume()->volumeName, "USB");
    EXPECT_EQ(table->rowHeight(5), 88);
    EXPECT_EQ(table->rowHeight(1), 44);
}

TEST_F(DiskScreenTest, ButtonRules)
{
    open();
    const struct {
        const char* volume;
        const char* enabled; // rename format eject open mount firstaid, as 0/1
        const char* mountTitle;
    } cases[] = {
        {"Macintosh HD", "100101", "卸载"}, // the system volume: no format, internal: no eject or mount
        {"Work", "110101", "卸载"},         {"Win", "010101", "卸载"},   // NTFS: no rename
        {"USB", "111111", "卸载"},          {"SPARE", "001010", "装载"}, // not mounted
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        select(c.volume);
        DiskCellView* cell = controller->cell(controller->selectIndex());
        QString enabled;
        // The digits are collected in the order buttonIdentifiers() returns, so the strings in the
        // table depend on that order. "110101" for Work reads: rename and format on, eject off,
        // open on, mount off, first aid on.
        for (const QString& id : DiskCellView::buttonIdentifiers())
            enabled += cell->button(id)->isEnabled() ? '1' : '0';
        EXPECT_EQ(enabled, QLatin1String(c.enabled));
        EXPECT_EQ(cell->button("mount")->text(), QString::fromUtf8(c.mountTitle));
        // The button names the action it offers, so the unmount title means that the volume is
        // mounted now, and isMount() must agree with it.
        EXPECT_EQ(controller->isMount(), QString::fromUtf8(c.mountTitle) == "卸载");
    }
    // A press on a row selects it; a click on a button of the selected row opens its dialog.
    parent->resize(900, 600);
    controller->getView()->resize(900, 600);
    parent->show();
    DiskCellView* usb = controller->cell(rowOf("USB"));
    // SPARE was selected last, so USB is a 44 pixel row here and y = 20 lies inside it. This click
    // has to come first, as the rename button is only visible on the selected row. The same cell
    // pointer is used for both clicks, so a selection must keep the cell alive.
    QTest::mouseClick(usb, Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(controller->selectIndex(), rowOf("USB"));
    QTest::mouseClick(usb->button("rename"), Qt::LeftButton);
    ASSERT_TRUE(controller->renameDialog());
    EXPECT_EQ(controller->renameDialog()->nameField()->text(), "USB");
}

TEST_F(DiskScreenTest, RenameSendsTheNameAsOneArgument)
{
    open();
    const struct {
        const char* volume;
        QString typed;
        QString sent; // empty: nothing is run
    } cases[] = {
        {"Work", "my new volume1", "MY NEW VOLU"}, // FAT32: upper case, 11 characters
        {"USB", " ", ""},
        {"USB", "", ""},
        {"USB", "a \"q\" $HOME `id` 'x'\nline2", "a \"q\" $HOME `id` 'x'\nline2"},
    };
    // "my new volume1" in upper case is "MY NEW VOLUME1", and its first 11 characters are "MY NEW
    // VOLU". The FAT32 rule does not touch the ExFAT volume, whose name goes through unchanged.
    // Blank names run no command but still end with operationFinished, which finish() waits for.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        fixture.clearCalls();
        select(c.volume);
        // Taken before the rename and held through it, so the checks below look at the very record
        // that was renamed, whatever is selected by then.
        const VolumeObjPtr volume = controller->selectVolume();
        controller->renameAction();
        RenameViewController* dialog = controller->renameDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->nameField()->text(), QString::fromUtf8(c.volume));
        dialog->nameField()->setText(c.typed);
        finish([&] { dialog->continueButton()->click(); });
        if (c.sent.isEmpty()) {
            EXPECT_TRUE(fixture.calls("rename").isEmpty());
            continue;
        }
        // The whole argument list is compared, so quotes, $HOME, backticks and the line break must
        // arrive as typed inside a single argument. The volume is addressed by its disk UUID,
        // while erasing uses the device identifier.
        EXPECT_EQ(fixture.calls("rename"), (QList<QStringList>{{"rename", volume->diskUUID, c.sent}}));
        EXPECT_EQ(volume->volumeName, c.sent);
        // The fake's info still gives /Volumes/Work after Work has been renamed. A mount point
        // pieced together from the new name would therefore fail here.
        EXPECT_EQ(volume->volumeMountPoint, QStringLiteral("/Volumes/%1").arg(QString::fromUtf8(c.volume)))
            << "the mount point the system reports after the rename";
    }
}

TEST_F(DiskScreenTest, FailedRenameIsReportedAndChangesNothing)
{
    open();
    fixture.failVerb("rename", "Volume on disk2s1 failed to rename: busy");
    select("USB");
    // This enters below the dialog, at the step that takes the chosen name, so only the failure
    // path is under test.
    finish([&] { controller->makeSureToChangeName("NEWNAME"); });
    ASSERT_TRUE(controller->failureDialog());
    EXPECT_TRUE(controller->failureDialog()->text().contains("failed to rename: busy"));
    EXPECT_EQ(controller->selectVolume()->volumeName, "USB");
}

TEST_F(DiskScreenTest, FormatArgumentsAndTheEndDialog)
{
    open();
    const struct {
        const char* volume;
        QString typed;
        QString type; // as the type box shows it
        QStringList sent;
    } cases[] = {
        {"USB", "", "MS-DOS FAT32", {"eraseVolume", "MS-DOS FAT32", "NEW", "disk2s1"}},
        {"USB", " ", "ExFAT", {"eraseVolume", "ExFAT", "NEW", "disk2s1"}},
        {"USB", "long lower name", "MS-DOS FAT32", {"eraseVolume", "MS-DOS FAT32", "LONG LOWER ", "disk2s1"}},
        {"Work", "my disk $(x)", "Mac OS扩展", {"eraseVolume", "Journaled HFS+", "my disk $(x)", "disk3s2"}},
        {"USB", "keep", "ExFAT", {"eraseVolume", "ExFAT", "keep", "disk2s1"}},
    };
    // A name that is empty or a space becomes NEW. For FAT32 the name is put in upper case and cut
    // to 11 characters, and the cut may leave a space at the end: "long lower name" gives "LONG
    // LOWER ". Other types keep the name as typed. The shown type is translated as well, so "Mac
    // OS扩展" is sent as "Journaled HFS+".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " " + c.type.toStdString());
        fixture.clearCalls();
        select(c.volume);
        controller->formatAction();
        MakeSureFormatViewController* dialog = controller->formatDialog();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), QStringLiteral("格式化'%1'?").arg(c.volume));
        EXPECT_EQ(dialog->findChild<QLabel*>("message")->text(),
                  QStringLiteral("格式化后，“%1”上的所有数据都将删除，您想格式化吗？").arg(c.volume));
        EXPECT_FALSE(dialog->nameField()->isReadOnly()) << "editable once on screen";
        dialog->nameField()->setText(c.typed);
        dialog->setTypeText(c.type);
        // The dialog destroys itself when the erase has ended, and that is the signal to wait for.
        // Its page has to be read before the wait, because the dialog pointer is dead afterwards.
        QSignalSpy closed(dialog, &QObject::destroyed);
        dialog->formatButton()->click();
        EXPECT_EQ(dialog->pages()->currentIndex(), 1) << "the busy view";
        ASSERT_TRUE(closed.wait(20000));
        EXPECT_EQ(fixture.calls("eraseVolume"), QList<QStringList>{c.sent});
        EXPECT_FALSE(controller->isCanClick()) << "busy until the end dialog is closed";
        fixture.fireTimers(); // the end dialog comes a second later
        FormatEndViewController* end = controller->formatEndDialog();
        ASSERT_TRUE(end);
        EXPECT_EQ(end->findChild<QLabel*>("title")->text(), "格式化完成");
        EXPECT_FALSE(DiskViewController::isRecentlyStarted());
        // The spy is in place before the click, so a list published early still counts.
        QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
        end->okButton()->click();
        ASSERT_TRUE(published.wait(20000)) << "closing the end dialog refreshes the list";
        EXPECT_TRUE(controller->isCanClick());
        // Runs out the timers left by the refresh, so that the next case does not start inside its
        // two-second hold.
        fixture.fireTimers();
    }
}

// A failed erase takes the same path as a good one: the busy dialog closes, a timer fires and the
// end dialog opens. Only its title and message tell the two apart, so the tool's own words must
// reach messageLabel().
TEST_F(DiskScreenTest, FailedFormatSaysSo)
{
    open();
    fixture.failVerb("eraseVolume", "Could not unmount disk2s1: resource busy", 1);
    select("USB");
    controller->formatAction();
    QSignalSpy closed(controller->formatDialog(), &QObject::destroyed);
    controller->formatDialog()->formatButton()->click();
    ASSERT_TRUE(closed.wait(20000));
    fixture.fireTimers();
    ASSERT_TRUE(controller->formatEndDialog());
    EXPECT_EQ(controller->formatEndDialog()->findChild<QLabel*>("title")->text(), "格式化失败");
    EXPECT_TRUE(controller->formatEndDialog()->messageLabel()->text().contains("resource busy"));
}

TEST_F(DiskScreenTest, TheTypeListFollowsThePlatform)
{
    open();
    // The cast is unchecked and holds only while the fixture's fake is the installed disk
    // management. The first case copies disks->types when the table is built, so the assignments
    // in the loop cannot change what it expects.
    auto* disks = static_cast<disktest::FakeDiskManagement*>(&platform::diskManagement());
    const struct {
        QList<platform::FormatType> types;
        QStringList shown;
        int pick;
        QString filesystem;
    } cases[] = {
        {disks->types, {"ExFAT", "MS-DOS FAT32", "Mac OS扩展", "APFS"}, 3, "APFS"},
        {{{"ExFAT", "ExFAT"}, {"MS-DOS FAT32", "MS-DOS FAT32"}, {"ext4", "ext4"}},
         {"ExFAT", "MS-DOS FAT32", "ext4"},
         2,
         "ext4"},
    };
    for (const auto& c : cases) {
        disks->types = c.types;
        fixture.clearCalls();
        select("USB");
        controller->formatAction();
        MakeSureFormatViewController* dialog = controller->formatDialog();
        EXPECT_EQ(dialog->typeText(), "ExFAT") << "the volume's own type first";
        dialog->showTypeList();
        FormatTypePopover* popover = dialog->popover();
        ASSERT_TRUE(popover);
        dialog->showTypeList();
        EXPECT_EQ(dialog->popover(), popover) << "only one list at a time";
        QStringList shown;
        for (int i = 0; i < popover->list()->count(); ++i)
            shown << popover->list()->item(i)->text();
        EXPECT_EQ(shown, c.shown);
        // Emitting the signal picks the entry without needing the list's geometry on screen. With
        // pick 3 in the first case the choice is APFS, and both the type box and the eraseVolume
        // arguments must follow it.
        emit popover->list()->itemClicked(popover->list()->item(c.pick));
        EXPECT_TRUE(popover->isHidden());
        EXPECT_EQ(dialog->typeBox()->text(), c.shown[c.pick]);
        QSignalSpy closed(dialog, &QObject::destroyed);
        dialog->formatButton()->click();
        ASSERT_TRUE(closed.wait(20000));
        EXPECT_EQ(fixture.calls("eraseVolume"),
                  (QList<QStringList>{{"eraseVolume", c.filesystem, "USB", "disk2s1"}}));
        fixture.fireTimers();
        QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
        // Here the dialog is closed as a window instead of with its OK button; the list has to be
        // refreshed either way.
        controller->formatEndDialog()->close();
        ASSERT_TRUE(published.wait(20000));
        fixture.fireTimers();
    }
    // The list also closes on its own after two seconds.
    select("USB");
    controller->formatAction();
    controller->formatDialog()->showTypeList();
    // The pointer is read again after the timers have fired, so the list must be hidden then and
    // not yet deleted.
    FormatTypePopover* popover = controller->formatDialog()->popover();
    EXPECT_FALSE(popover->isHidden());
    fixture.fireTimers();
    EXPECT_TRUE(popover->isHidden());
    // The name becomes editable only once the dialog is on screen.
    MakeSureFormatViewController unshown("USB", "ExFAT", nullptr);
    EXPECT_TRUE(unshown.nameField()->isReadOnly());
}

TEST_F(DiskScreenTest, FormatOfTheSystemOrHomeIsRefusedBeforeAnyDialog)
{
    QList<Vol> volumes = kMachine;
    // Home is external, mounted and ExFAT, just like the USB volume that may be erased. Its mount
    // point, the user's home folder, is what has to get it refused.
    volumes.append({"disk6s1",
                    {{"VolumeName", "Home"},
                     {"FilesystemName", "ExFAT"},
                     {"MountPoint", TestEnv::home()},
                     {"Ejectable", true},
                     {"TotalSize", 8 * kGB},
                     {"FreeSpace", kGB}}});
    writeVolumes(fixture, volumes);
    open();
    for (const char* name : {"Macintosh HD", "Home"}) {
        SCOPED_TRACE(name);
        select(name);
        // The format button is disabled for the system volume, so the action is called directly.
        // The refusal must sit in the action itself and not only in the button rule.
        controller->formatAction();
        EXPECT_FALSE(controller->formatDialog());
        ASSERT_TRUE(controller->failureDialog());
        EXPECT_TRUE(controller->failureDialog()->text().contains(name));
        // Closed before the next round, which expects a dialog that names its own volume.
        controller->failureDialog()->close();
    }
    EXPECT_TRUE(fixture.calls("eraseVolume").isEmpty());
}

TEST_F(DiskScreenTest, ApfsVolumeIsRenamedAndReformattedAsItIs)
{
    writeVolumes(fixture, {{"disk7s1",
                            {{"VolumeName", "Backup"},
                             {"FilesystemName", "APFS"},
                             {"MountPoint", "/Volumes/Backup"},
                             {"Ejectable", true},
                             {"TotalSize", 500 * kGB},
                             {"FreeSpace", 100 * kGB},
                             {"DiskUUID", "U-TM"}}}});
    open();
    // No select() is needed: this is the only volume, and the first volume is selected by itself
    // when the list arrives.
    controller->formatAction();
    MakeSureFormatViewController* dialog = controller->formatDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isTypeLocked());
    EXPECT_FALSE(dialog->typeBox()->isEnabled());
    dialog->nameField()->setText("Archive 'x'");
    dialog->setTypeText("ExFAT"); // not used for an APFS volume
    QSignalSpy closed(dialog, &QObject::destroyed);
    dialog->formatButton()->click();
    ASSERT_TRUE(closed.wait(20000));
    // An APFS volume is given its new name by a rename, addressed by UUID, and is then
    // re-formatted by device identifier. eraseVolume must not run, and the ExFAT set above must
    // not show up anywhere.
    EXPECT_EQ(fixture.calls("rename"), (QList<QStringList>{{"rename", "U-TM", "Archive 'x'"}}));
    EXPECT_TRUE(fixture.calls("eraseVolume").isEmpty());
    // The re-format runs on its own; wait for its record.
    QDeadlineTimer deadline(20000);
    // The dialog may close before the re-format has written its record, so the record is polled
    // every 20 ms for up to 20 seconds. qWait() keeps the event loop running meanwhile.
    while (fixture.calls("reformat").isEmpty() && !deadline.hasExpired())
        QTest::qWait(20);
    EXPECT_EQ(fixture.calls("reformat"), (QList<QStringList>{{"reformat", "disk7s1"}}));
    fixture.fireTimers();
    EXPECT_TRUE(controller->formatEndDialog());
}

TEST_F(DiskScreenTest, EjectMountAndUnmount)
{
    open();
    select("USB");
    finish([&] { controller->ejectAction(); });
    EXPECT_EQ(fixture.calls("eject"), (QList<QStringList>{{"eject", "U-USB"}}));

    // Unmount, then at once the opposite: the flag flips on each press.
    fixture.fireTimers();
    fixture.clearCalls();
    select("USB");
    EXPECT_TRUE(controller->isMount());
    {
        QSignalSpy done(controller.get(), &DiskViewController::operationFinished);
        QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
        // USB is mounted, so the first press unmounts. The second comes before the first has
        // finished and must already mount, which works only if the flag changes on the press and
        // not when the command ends.
        controller->mountAction();
        controller->mountAction();
        while (done.size() < 2)
            ASSERT_TRUE(done.wait(20000));
        // The refresh may have been published while the loop above was waiting, so a further wait
        // is needed only if nothing has come yet.
        if (published.isEmpty()) {
            ASSERT_TRUE(published.wait(20000)) << "an operation's own refresh always runs";
        }
    }
    QStringList verbs;
    for (const QStringList& c : fixture.calls()) {
        if (c.value(0) == "mount" || c.value(0) == "unmount")
            verbs << c.join(' ');
    }
    // The two commands overlap, so their records can come in either order. Sorting makes the
    // comparison independent of that.
    verbs.sort();
    EXPECT_EQ(verbs, (QStringList{"mount disk2s1", "unmount disk2s1"}));

    // A record without a disk UUID cannot be ejected.
    fixture.clearCalls();
    QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
    // A refresh from the last operations may still be running. It is allowed to finish first, so
    // that SPARE is selected in a settled list.
    if (controller->isScan()) {
        ASSERT_TRUE(published.wait(20000));
    }
    select("SPARE");
    controller->ejectAction();
    EXPECT_TRUE(fixture.calls("eject").isEmpty());
}

TEST_F(DiskScreenTest, FailedOperationsShowTheToolsMessage)
{
    open();
    const struct {
        const char* verb;
        const char* title;
        std::function<void(DiskViewController*)> action;
    } cases[] = {
        {"eject", "弹出失败",
         [](DiskViewController* c) {
             c->ejectAction();
         }},
        {"unmount", "卸载失败",
         [](DiskViewController* c) {
             c->mountAction();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.verb);
        // Each round begins with a fresh list, read before the verb is made to fail, so what the
        // previous operation left behind plays no part. USB is then mounted again, and
        // mountAction() means unmount.
        refreshNow();
        fixture.failVerb(c.verb, QStringLiteral("%1 failed: dissented by PID 42").arg(c.verb));
        select("USB");
        finish([&] { c.action(controller.get()); });
        ASSERT_TRUE(controller->failureDialog());
        EXPECT_EQ(controller->failureDialog()->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(controller->failureDialog()->text().contains("dissented by PID 42"));
        controller->failureDialog()->close();
    }
}

TEST_F(DiskScreenTest, FirstAidShowsTheOutputLiveAndEndsAtHundred)
{
    open();
    fixture.setFirstAidOutput("Started file system verification on disk2s1 USB\nChecking file system\n"
                              "File system check exit code is 0.\n");
    select("USB");
    controller->firstAidAction();
    FristAidViewController* ask = controller->firstAidDialog();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->findChild<QLabel*>("title")->text(), "在“USB”上运行急救？");
    // This dialog has two ways on: the verify button runs verifyvolume, while the run button, used
    // in the next test, runs repairvolume.
    ask->verifyButton()->click();
    ShowAidViewControllrt* output = controller->showAidDialog();
    ASSERT_TRUE(output);
    EXPECT_EQ(output->progressBar()->value(), 1);
    EXPECT_FALSE(output->doneButton()->isEnabled());
    EXPECT_FALSE(controller->isCanClick());
    EXPECT_EQ(FirstAidRun::chunkCounter(), 0);
    // The timers are fired inside finish() so that its spy is already listening when the command
    // starts. Firing them beforehand could let the end go unnoticed.
    finish([&] { fixture.fireTimers(); }); // the command starts a second after the dialog
    // First aid is given the mount point with a slash added, not the device identifier or the
    // UUID.
    EXPECT_EQ(fixture.calls("verifyvolume"), (QList<QStringList>{{"verifyvolume", "/Volumes/USB/"}}));
    QStringList shown;
    for (int i = 0; i < output->outputList()->count(); ++i)
        shown << output->outputList()->item(i)->text();
    EXPECT_TRUE(shown.join('\n').contains("File system check exit code is 0."))
        << shown.join('|').toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.last().endsWith('\n'));
    // How the output is split into chunks depends on how the pipe delivers it, so only a lower
    // bound can be checked.
    EXPECT_GE(FirstAidRun::chunkCounter(), 1);
    EXPECT_EQ(output->progressBar()->value(), 100);
    EXPECT_TRUE(output->doneButton()->isEnabled());
    EXPECT_TRUE(controller->isCanClick());
    EXPECT_FALSE(controller->failureDialog());

    // "完成" closes and refreshes.
    fixture.fireTimers();
    QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
    output->doneButton()->click();
    EXPECT_TRUE(published.wait(20000));
}

TEST_F(DiskScreenTest, FailedRepairIsReported)
{
    open();
    fixture.failVerb("repairvolume", "File system check exit code is 8.", 8);
    select("USB");
    controller->firstAidAction();
    Log::Capture log;
    controller->firstAidDialog()->runButton()->click();
    finish([&] { fixture.fireTimers(); });
    EXPECT_EQ(fixture.calls("repairvolume"), (QList<QStringList>{{"repairvolume", "/Volumes/USB/"}}));
    EXPECT_TRUE(log.contains("---------------------------1"));
    // The bar stands for the run being over, not for success, so it reaches 100 after a failure as
    // well. The failure dialog is what reports the result.
    EXPECT_EQ(controller->showAidDialog()->progressBar()->value(), 100);
    ASSERT_TRUE(controller->failureDialog());
    EXPECT_TRUE(controller->failureDialog()->text().contains("exit code is 8"));
}

TEST(ShowAidTest, ProgressRuleAndRows)
{
    // There is no DiskFixture in this test, so the fake platform is installed by hand before the
    // dialog is made.
    fake::installPlatform();
    ShowAidViewControllrt dialog("USB", nullptr);
    const struct {
        int value;
        int shown;
    } cases[] = {{1, 5}, {19, 95}, {20, 99}, {30, 99}, {101, 100}};
    // Each step counts for 5 percent and the bar stops at 99: 19 gives 95, while 20 would give 100
    // and is held at 99. Only 101, the mark for the end, shows 100 and enables the done button.
    for (const auto& c : cases) {
        EXPECT_FALSE(dialog.doneButton()->isEnabled() && c.value != 101);
        dialog.setProgress(c.value);
        EXPECT_EQ(dialog.progressBar()->value(), c.shown) << c.value;
    }
    EXPECT_TRUE(dialog.doneButton()->isEnabled());
    dialog.addText("one line\n");
    EXPECT_EQ(dialog.outputList()->item(0)->text(), "one line");
    EXPECT_EQ(ShowAidViewControllrt::rowHeight("x"), 20) << "at least 20";
    // 300 words on one line must wrap, so the row has to grow beyond a single line's height.
    const int tall = ShowAidViewControllrt::rowHeight(QStringList(300, "word").join(' '));
    EXPECT_GT(tall, 36);
    for (int lines = 1; lines < 6; ++lines) {
        const int h = ShowAidViewControllrt::rowHeight(QStringList(lines, "word").join('\n'));
        // Heights strictly between 30 and 36 must not come out for one to five lines; 30 and 36
        // themselves are allowed.
        EXPECT_FALSE(h > 30 && h < 36) << h;
    }
}

TEST_F(DiskScreenTest, RefreshesAreDroppedWhileOneRunsOrWithinTwoSeconds)
{
    open();
    fixture.clearCalls();
    // open() has just refreshed, so this call and the mount event after it both fall within the
    // two seconds and must not run a list command.
    controller->getallVolumes(); // within two seconds of the first
    emit controller->watcher()->watcher()->didMount("/Volumes/NEW");
    EXPECT_TRUE(fixture.calls("list").isEmpty());
    fixture.fireTimers();
    QSignalSpy published(controller.get(), &DiskViewController::volumesUpdated);
    // With the hold over, the unmount event starts a scan at once. The direct call that follows
    // finds it running and is dropped, so the tool is asked for its list once.
    emit controller->watcher()->watcher()->didUnmount("/Volumes/USB");
    controller->getallVolumes(); // while scanning
    ASSERT_TRUE(published.wait(20000));
    EXPECT_EQ(fixture.calls("list").size(), 1);
}

TEST_F(DiskScreenTest, EmptyAndExternalOnlyLists)
{
    fixture.setDisks({});
    open();
    // The single row is the internal header, which stays even when there is nothing to list. The
    // external header appears only when there are external volumes.
    EXPECT_EQ(controller->allVolumeArrSort().size(), 1);
    EXPECT_FALSE(controller->selectVolume());
    EXPECT_EQ(controller->cell(0)->field("Type")->text(), "内部磁盘");

    // Only USB remains, which makes three rows: the internal header, the external header at 1 and
    // the volume at 2.
    writeVolumes(fixture, {kMachine[3]});
    refreshNow();
    ASSERT_EQ(controller->allVolumeArrSort().size(), 3);
    EXPECT_EQ(controller->cell(1)->field("Type")->text(), "外部磁盘");
    EXPECT_EQ(controller->selectIndex(), 2) << "the first volume, never a header";
    EXPECT_EQ(controller->selectVolume()->volumeName, "USB");
}

TEST_F(DiskScreenTest, OpenShowsTheMountPoint)
{
    open();
    // The cast relies on the fake workspace being installed; it records the URLs instead of
    // opening them.
    auto* workspace = static_cast<fake::Workspace*>(&platform::current().workspace());
    select("USB");
    controller->openAction();
    ASSERT_EQ(workspace->openedUrls.size(), 1);
    EXPECT_EQ(workspace->openedUrls[0], QUrl::fromLocalFile("/Volumes/USB"));
}

} // namespace

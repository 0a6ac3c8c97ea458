/*
 * Lists the volumes in two groups and runs the disk operations on the selected one. A refresh
 * clears the rows, enumerates on a pool thread and comes back through publish, which orders the
 * records, picks a selection and redraws. Rename, format, eject and mount work through
 * runInBackground, whose closing step is back on the controller's thread; first aid has its own
 * run object. Drawing and selecting share m_allVolumeArrSort and m_selectIndex, where a null
 * record stands for a group header.
 */
#include "tools/disk/DiskViewController.h"

#include "base/Log.h"
#include "base/WorkPool.h"
#include "platform/DiskManagement.h"
#include "platform/Platform.h"
#include "tools/disk/CVolumeMgr.h"
#include "tools/disk/DiskCellView.h"
#include "tools/disk/DiskTimer.h"
#include "tools/disk/FirstAidRun.h"
#include "tools/disk/FormatEndViewController.h"
#include "tools/disk/FristAidViewController.h"
#include "tools/disk/MakeSureFormatViewController.h"
#include "tools/disk/RenameViewController.h"
#include "tools/disk/ShowAidViewControllrt.h"
#include "tools/disk/VolumeOperations.h"
#include "tools/disk/WatchMountUnmount.h"
#include "widgets/AfterFirstFrame.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppStyle.h"
#include "widgets/GuiUtils.h"

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <atomic>

namespace {

// Set by each refresh that starts, cleared by a timer two seconds later or by
// clearRecentlyStarted. It is shared by the whole process, so a refresh in one controller holds
// back another's.
std::atomic<bool> g_recentlyStarted{false};

const QString kUnknown = QStringLiteral("Unknow");

QString orUnknown(const QString& text)
{
    return text.isEmpty() ? kUnknown : text;
}

// Where first aid finds a volume: its mount point, or the Mac's folder of its name.
// A dialog replaced by a new one of its kind closes without calling back.
void replaced(QWidget* dialog)
{
    // With the signals cut first, close() can't reach the controller's handlers; the format-end
    // dialog's would otherwise start a refresh just before its successor opens.
    dialog->disconnect();
    dialog->close();
}

QString firstAidTarget(const VolumeObj& v)
{
    if (!v.volumeMountPoint.isEmpty())
        return v.volumeMountPoint.endsWith(QLatin1Char('/')) ? v.volumeMountPoint
                                                             : v.volumeMountPoint + QLatin1Char('/');
    return QStringLiteral("/Volumes/%1/").arg(v.volumeName);
}

} // namespace

// The view and its table must exist before any refresh, because reloadData writes to the table at
// once.
DiskViewController::DiskViewController(QWidget* parent) : QObject(parent)
{
    m_view = buildView(parent);
    connect(&m_scan, &QFutureWatcherBase::finished, this, [this] { publish(m_scan.result()); });
    m_watch = new WatchMountUnmount(this);
    connect(m_watch, &WatchMountUnmount::MCVolumeMount, this, &DiskViewController::getallVolumes);
    connect(m_watch, &WatchMountUnmount::MCVolumeUnmount, this, &DiskViewController::getallVolumes);
    AfterFirstFrame::run(this, [this] { getallVolumes(); }); // the first inventory
}

// Blocks until the scan and the pool's operations have ended, so none of them outlives the
// controller. Closing steps still pending are bound to this object and don't run once it is gone.
DiskViewController::~DiskViewController()
{
    m_scan.waitForFinished();
    for (QFuture<void>& f : m_work)
        f.waitForFinished();
    m_firstAidRun.reset(); // waits for a running repair
}

QWidget* DiskViewController::buildView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("DiskViewController"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(14);
    auto* top = new QVBoxLayout;
    top->setSpacing(4);
    top->addWidget(toneLabel(QStringLiteral("磁盘管理"), 20, "{text}", view));
    top->addWidget(toneLabel(QStringLiteral("管理您的内部和外部磁盘：重命名、格式化、弹出、装载和急救"), 12,
                             "{quiet}", view));
    layout->addLayout(top);

    m_table = new QTableWidget(0, 1, view);
    m_table->setObjectName(QStringLiteral("volumeTable"));
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_table->setShowGrid(false);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Frame and fill without a style sheet, which would style every row's cell widgets too.
    AppStyle::setFrameTone(m_table, int(AppAppearance::Tone::Line));
    AppAppearance::setBaseTone(m_table, AppAppearance::Tone::Surface);
    layout->addWidget(m_table, 1);
    return view;
}

bool DiskViewController::isRecentlyStarted()
{
    return g_recentlyStarted.load();
}

void DiskViewController::clearRecentlyStarted()
{
    g_recentlyStarted = false;
}

// Starts a refresh and returns at once; the result arrives in publish. List, selection and rows
// are emptied before the scan, so until it ends no volume is selected and the operations do
// nothing.
void DiskViewController::getallVolumes()
{
    // m_isScan is tested first, so a call during a scan leaves the process-wide flag alone.
    // exchange tests and sets in one step: of two calls half a second apart, the second finds true
    // and returns.
    if (m_isScan || g_recentlyStarted.exchange(true))
        return;
    DiskTimer::after(2000, [] { g_recentlyStarted = false; });
    m_canClick = true;
    m_isScan = true;
    m_selectVolume.reset();
    m_selectIndex = -1;
    m_inDiskCout = 0;
    m_allVolumeArr.clear();
    m_allVolumeArrSort.clear();
    reloadData();
    m_scan.setFuture(QtConcurrent::run(longWorkPool(), [] {
        QList<VolumeObjPtr> volumes;
        // An enumeration without a value is listed as no volumes. The lambda captures nothing, so
        // the worker never touches the controller.
        const std::optional<QList<QVariantMap>> infos = CVolumeMgr().enumDiskVolumesInfo();
        for (const QVariantMap& info : infos.value_or(QList<QVariantMap>()))
            volumes.append(VolumeObj::fromVolumeInfo(info));
        return volumes;
    }));
}

// Runs when the scan's watcher reports the end. With internal volumes a and b and an external c,
// the rows become header, a, b, header, c, and row 1 is selected.
void DiskViewController::publish(QList<VolumeObjPtr> volumes)
{
    m_isScan = false;
    m_allVolumeArr = std::move(volumes);
    m_allVolumeArrSort.clear();
    m_allVolumeArrSort.append(VolumeObjPtr()); // "A": the internal disks
    QList<VolumeObjPtr> external;
    for (const VolumeObjPtr& v : std::as_const(m_allVolumeArr)) {
        if (v->bCanEject)
            external.append(v);
        else
            m_allVolumeArrSort.append(v);
    }
    // Counts the internal volumes as the rows so far less the header: header, a, b gives 3 - 1 =
    // 2. It has to be taken before the external group is appended.
    m_inDiskCout = int(m_allVolumeArrSort.size()) - 1;
    if (!external.isEmpty()) {
        m_allVolumeArrSort.append(VolumeObjPtr()); // "A": the external disks
        m_allVolumeArrSort += external;
    }
    // Row 1 is null when there is no internal volume, since the second header then follows the
    // first: header, header, c selects row 2. With no volumes at all only the first header is left
    // and nothing is selected.
    if (m_allVolumeArrSort.size() >= 2 && m_allVolumeArrSort[1]) {
        m_selectVolume = m_allVolumeArrSort[1];
        m_selectIndex = 1;
    } else if (m_allVolumeArrSort.size() >= 3) {
        // No internal volume: the first external one.
        m_selectVolume = m_allVolumeArrSort[2];
        m_selectIndex = 2;
    }
    reloadData();
    emit volumesUpdated();
}

VolumeObjPtr DiskViewController::systemVolume() const
{
    for (const VolumeObjPtr& v : m_allVolumeArr) {
        if (v->volumeMountPoint == QLatin1String("/"))
            return v;
    }
    return nullptr;
}

// This getter and the five below are defined here because converting the QPointer needs the
// complete dialog type, which the header only declares. They give null once a closed dialog has
// been deleted.
RenameViewController* DiskViewController::renameDialog() const
{
    return m_rename;
}
MakeSureFormatViewController* DiskViewController::formatDialog() const
{
    return m_format;
}
FormatEndViewController* DiskViewController::formatEndDialog() const
{
    return m_formatEnd;
}
FristAidViewController* DiskViewController::firstAidDialog() const
{
    return m_firstAid;
}
ShowAidViewControllrt* DiskViewController::showAidDialog() const
{
    return m_showAid;
}
QMessageBox* DiskViewController::failureDialog() const
{
    return m_failure;
}

DiskCellView* DiskViewController::cell(int row) const
{
    return qobject_cast<DiskCellView*>(m_table->cellWidget(row, 0));
}

// Brings the table in line with m_allVolumeArrSort. A row's existing cell is kept and refilled,
// and its signals are connected just once, on creation, so fillCell must set whatever can differ
// between volumes.
void DiskViewController::reloadData()
{
    const int rows = int(m_allVolumeArrSort.size());
    if (m_table->rowCount() != rows)
        m_table->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        DiskCellView* c = cell(row);
        if (!c) {
            c = new DiskCellView;
            connect(c, &DiskCellView::pressed, this, [this, c] {
                for (int r = 0; r < m_table->rowCount(); ++r) {
                    if (cell(r) == c) {
                        shouldSelectRow(r);
                        return;
                    }
                }
            });
            connect(c, &DiskCellView::buttonClicked, this, [this](const QString& id) {
                if (id == QLatin1String("rename"))
                    renameAction();
                else if (id == QLatin1String("format"))
                    formatAction();
                else if (id == QLatin1String("eject"))
                    ejectAction();
                else if (id == QLatin1String("open"))
                    openAction();
                else if (id == QLatin1String("mount"))
                    mountAction();
                else if (id == QLatin1String("firstaid"))
                    firstAidAction();
            });
            m_table->setCellWidget(row, 0, c);
        }
        fillCell(c, row);
        m_table->setRowHeight(row, row == m_selectIndex ? 88 : 44);
    }
}

// Draws one record and derives the buttons' states from its mount state, type and bCanEject. An
// unmounted ejectable volume, for example, keeps only eject and mount, and the latter reads 装载.
void DiskViewController::fillCell(DiskCellView* c, int row)
{
    const VolumeObjPtr& v = m_allVolumeArrSort[row];
    if (!v) {
        c->showHeader(row == 0 ? QStringLiteral("内部磁盘") : QStringLiteral("外部磁盘"));
        return;
    }
    const bool selected = row == m_selectIndex;
    QString icon = QStringLiteral("ic_disk");
    if (v->bCanEject)
        icon = QStringLiteral("ic_disk_out");
    else if (v->volumeMountPoint == QLatin1String("/"))
        icon = QStringLiteral("ic_disk_os");
    QString size = QStringLiteral("%1 / %2").arg(v->volumeFreeSize, v->volumeTotalSize);
    QString freeSize = v->volumeFreeSize;
    if (size.isEmpty() || size == QLatin1String(" ")) {
        size = kUnknown;
        freeSize.clear();
    }
    c->showVolume(icon, orUnknown(v->volumeName), orUnknown(v->diskType), freeSize, size, selected);

    const bool mounted = v->isVolumeMounted();
    const bool ntfs = v->diskType.toLower().contains(QLatin1String("ntfs"));
    // A reused cell still has the button states of its last volume, so all are enabled first and
    // the tests below only switch off.
    for (const QString& id : DiskCellView::buttonIdentifiers())
        c->button(id)->setEnabled(true);
    if (ntfs || !mounted)
        c->button(QStringLiteral("rename"))->setEnabled(false);
    if (v->volumeMountPoint == QLatin1String("/") || !mounted)
        c->button(QStringLiteral("format"))->setEnabled(false);
    if (!v->bCanEject) {
        c->button(QStringLiteral("eject"))->setEnabled(false);
        c->button(QStringLiteral("mount"))->setEnabled(false);
    }
    if (!mounted) {
        c->button(QStringLiteral("open"))->setEnabled(false);
        c->button(QStringLiteral("firstaid"))->setEnabled(false);
    }
    c->button(QStringLiteral("mount"))->setText(mounted ? QStringLiteral("卸载") : QStringLiteral("装载"));
    // Follows the selected row alone, since mountAction reads it to choose between mounting and
    // unmounting.
    if (selected)
        m_isMount = mounted;
}

// Returns false and keeps the selection for a header or a row out of range. Index and record
// change together, because drawing goes by the index and the operations by the record.
bool DiskViewController::shouldSelectRow(int row)
{
    if (row < 0 || row >= m_allVolumeArrSort.size() || !m_allVolumeArrSort[row])
        return false;
    m_selectIndex = row;
    m_selectVolume = m_allVolumeArrSort[row];
    blog("磁盘shouldSelectRow-------------------|%d|", row);
    reloadData();
    return true;
}

// Runs work on the pool, then done with its result on the controller's thread. Work must therefore
// carry copies of what it needs and leave members alone, whereas done may use them and open
// dialogs.
template <typename Work, typename Done> void DiskViewController::runInBackground(Work work, Done done)
{
    // Going from the end keeps the indexes still to be visited valid when a finished future is
    // removed.
    for (qsizetype i = m_work.size() - 1; i >= 0; --i) {
        if (m_work[i].isFinished())
            m_work.removeAt(i);
    }
    auto future = QtConcurrent::run(longWorkPool(), std::move(work));
    m_work.append(QFuture<void>(future));
    future.then(this, std::move(done));
}

// open() doesn't block, so callers go on at once and operationFinished may be emitted while the
// message is still on screen. A new failure replaces the one shown.
void DiskViewController::showFailure(const QString& title, const QString& message)
{
    if (m_failure)
        replaced(m_failure);
    m_failure = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, m_view->window());
    m_failure->setObjectName(QStringLiteral("diskFailure"));
    m_failure->setAttribute(Qt::WA_DeleteOnClose);
    m_failure->setWindowModality(Qt::WindowModal);
    m_failure->button(QMessageBox::Ok)->setText(QStringLiteral("好的"));
    m_failure->open();
}

// ---- rename

void DiskViewController::renameAction()
{
    if (!m_selectVolume)
        return;
    if (m_rename)
        replaced(m_rename);
    m_rename = new RenameViewController(m_selectVolume->volumeName, m_view->window());
    m_rename->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_rename, &RenameViewController::makeSureToChangeName, this,
            &DiskViewController::makeSureToChangeName);
    m_rename->open();
}

// A blank name or a missing selection renames nothing, but still redraws and emits
// operationFinished, so the end is reported in that case too.
void DiskViewController::makeSureToChangeName(const QString& typed)
{
    const VolumeObjPtr v = m_selectVolume;
    if (!v || VolumeOperations::isBlankName(typed)) {
        reloadData();
        emit operationFinished();
        return;
    }
    const QString name = VolumeOperations::renameName(v->diskType, typed);
    blog("saveButtonAction---------%@ : %@ : %@ ", name, v->diskUUID, v->volumeName);
    struct Renamed {
        VolumeOperations::Result result;
        QString mountPoint;
    };
    runInBackground(
        [uuid = v->diskUUID, device = v->volumePath, name] {
            Renamed r{VolumeOperations::rename(uuid, name), {}};
            blog(" rename : %@ ", r.result.outputPath);
            // Where the renamed volume is mounted now, as the system says.
            if (r.result.succeeded)
                r.mountPoint = VolumeOperations::currentMountPoint(device);
            return r;
        },
        [this, v, name](const Renamed& r) {
            // Updates the record taken at the start, whatever is selected by now. Name and mount
            // point are changed in place, without a new scan.
            if (r.result.succeeded) {
                v->volumeName = name;
                v->volumeMountPoint =
                    r.mountPoint.isEmpty() ? QStringLiteral("/Volumes/%1").arg(name) : r.mountPoint;
            } else {
                showFailure(QStringLiteral("重命名失败"), r.result.message);
            }
            reloadData();
            emit operationFinished();
        });
}

// ---- format

void DiskViewController::formatAction()
{
    if (!m_selectVolume)
        return;
    const QString refused = VolumeOperations::refuseFormatReason(*m_selectVolume);
    if (!refused.isEmpty()) {
        showFailure(QStringLiteral("不能格式化"), refused);
        return;
    }
    if (m_format)
        replaced(m_format);
    m_format = new MakeSureFormatViewController(m_selectVolume->volumeName, m_selectVolume->diskType,
                                                m_view->window());
    m_format->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_format, &MakeSureFormatViewController::makeSureToFormatSelectVolumeWithName, this,
            &DiskViewController::makeSureToFormatSelectVolumeWithName);
    m_format->open();
}

// isCanClick answers false from here on, normally until the format-end dialog is finished, though
// a refresh that starts sooner also resets it.
void DiskViewController::makeSureToFormatSelectVolumeWithName(const QString& typed, const QString& type)
{
    const VolumeObjPtr v = m_selectVolume;
    if (!v)
        return;
    m_canClick = false;
    // The volume's present type decides the way: an APFS volume is reformatted as it is, and the
    // type chosen in the dialog is not used.
    const bool apfs = v->diskType.toLower().contains(QLatin1String("apfs"));
    auto ended = [this](const VolumeOperations::Result& r) {
        if (m_format)
            m_format->close();
        m_isScan = false;
        // The timer doesn't belong to the controller, which may be gone a second later; hence the
        // guarded pointer.
        DiskTimer::after(1000, [self = QPointer<DiskViewController>(this), r] {
            if (self)
                self->showFormatEnd(r.succeeded, r.message);
        });
    };
    if (apfs) {
        // The volume keeps its type: renamed, then re-formatted as it is.
        runInBackground(
            [uuid = v->diskUUID, device = v->volumePath, typed] {
                VolumeOperations::Result r = VolumeOperations::renameBeforeReformat(uuid, typed);
                blog(" rename : %@ ", r.outputPath);
                // A reformat that can't be started makes the whole result a failure, even after a
                // successful rename.
                if (!VolumeOperations::startReformat(device)) {
                    r.succeeded = false;
                    r.message = QStringLiteral("无法运行 diskutil reformat。");
                }
                return r;
            },
            ended);
        return;
    }
    // A blank name becomes NEW, and for FAT32 this default passes through fat32Name as well.
    QString name = VolumeOperations::isBlankName(typed) ? QStringLiteral("NEW") : typed;
    if (type == QLatin1String("MS-DOS FAT32"))
        name = VolumeOperations::fat32Name(name);
    // Translates the dialog's text into the name eraseVolume gets. A text without a match is
    // passed on unchanged, and the HFS+ case comes after the loop so that it overrides the lookup.
    QString filesystem = type;
    for (const platform::FormatType& t : platform::diskManagement().formatTypes()) {
        if (t.shownText == type)
            filesystem = t.filesystemName;
    }
    if (type == QLatin1String("Mac OS扩展"))
        filesystem = QStringLiteral("Journaled HFS+");
    runInBackground(
        [filesystem, name, device = v->volumePath] {
            const VolumeOperations::Result r = VolumeOperations::eraseVolume(filesystem, name, device);
            blog(" rename : %@ ", r.outputPath);
            if (!r.outputPath.isEmpty())
                blog("format volume : %@", r.outputPath);
            else
                blog("Error : %@", r.message);
            return r;
        },
        ended);
}

// Shows how a format ended; the refresh waits until the dialog is closed. Clearing the flag first
// keeps a refresh begun shortly before from holding that one back.
void DiskViewController::showFormatEnd(bool succeeded, const QString& message)
{
    clearRecentlyStarted();
    if (m_formatEnd)
        replaced(m_formatEnd);
    m_formatEnd = new FormatEndViewController(succeeded, message, m_view->window());
    m_formatEnd->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_formatEnd, &QDialog::finished, this, [this] {
        // Set here as well, because getallVolumes can return before it resets m_canClick.
        m_canClick = true;
        getallVolumes();
        emit operationFinished();
    });
    m_formatEnd->open();
}

// ---- eject, open, mount

void DiskViewController::ejectAction()
{
    if (!m_selectVolume || m_selectVolume->diskUUID.isEmpty())
        return;
    runInBackground([uuid = m_selectVolume->diskUUID] { return VolumeOperations::eject(uuid); },
                    [this](const VolumeOperations::Result& r) {
                        if (!r.succeeded)
                            showFailure(QStringLiteral("弹出失败"), r.message);
                        if (!r.outputPath.isEmpty())
                            getallVolumes();
                        emit operationFinished();
                    });
}

void DiskViewController::openAction()
{
    if (m_selectVolume && !m_selectVolume->volumeMountPoint.isEmpty())
        platform::current().workspace().openUrl(QUrl::fromLocalFile(m_selectVolume->volumeMountPoint));
}

void DiskViewController::mountAction()
{
    if (!m_selectVolume || m_selectVolume->volumePath.isEmpty())
        return;
    // exchange hands back the old state and stores its opposite: for a mounted volume, unmount is
    // true and m_isMount becomes false. The next filling of the selected row sets it from the
    // record again.
    const bool unmount = std::exchange(m_isMount, !m_isMount);
    runInBackground(
        [device = m_selectVolume->volumePath, unmount] { return VolumeOperations::mount(device, unmount); },
        [this, unmount](const VolumeOperations::Result& r) {
            if (!r.succeeded)
                showFailure(unmount ? QStringLiteral("卸载失败") : QStringLiteral("装载失败"), r.message);
            // A mount signal from the system may have started a refresh just before; clearing the
            // flag lets this one through, unless that scan is still running.
            clearRecentlyStarted();
            getallVolumes();
            emit operationFinished();
        });
}

// ---- first aid

void DiskViewController::firstAidAction()
{
    if (!m_selectVolume)
        return;
    if (m_firstAid)
        replaced(m_firstAid);
    m_firstAid = new FristAidViewController(m_selectVolume->volumeName, m_view->window());
    m_firstAid->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_firstAid, &FristAidViewController::checkDiskAction, this, &DiskViewController::checkDiskAction);
    connect(m_firstAid, &FristAidViewController::repairDiskAction, this,
            &DiskViewController::repairDiskAction);
    m_firstAid->open();
}

void DiskViewController::checkDiskAction()
{
    startFirstAid(false);
}

void DiskViewController::repairDiskAction()
{
    startFirstAid(true);
}

// Allows one run at a time: a request during a run is ignored. After it has ended, assigning the
// new run frees the old one.
void DiskViewController::startFirstAid(bool repair)
{
    if (!m_selectVolume || (m_firstAidRun && m_firstAidRun->isRunning()))
        return;
    if (m_showAid)
        replaced(m_showAid);
    m_showAid = new ShowAidViewControllrt(m_selectVolume->volumeName, m_view->window());
    m_showAid->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_showAid, &ShowAidViewControllrt::closeShowAidWindow, this,
            &DiskViewController::closeShowAidWindow);
    m_firstAidRun = std::make_unique<FirstAidRun>(
        repair ? FirstAidRun::Kind::Repair : FirstAidRun::Kind::Verify, firstAidTarget(*m_selectVolume));
    // Closing the window doesn't stop the run here, and m_showAid is null once the window is
    // deleted, so both handlers test it.
    connect(m_firstAidRun.get(), &FirstAidRun::readData, this, [this](const QString& text, int counter) {
        if (m_showAid) {
            m_showAid->addText(text);
            m_showAid->setProgress(counter);
        }
    });
    connect(m_firstAidRun.get(), &FirstAidRun::terminated, this,
            [this](bool succeeded, const QString& message) {
                if (m_showAid)
                    m_showAid->setProgress(ShowAidViewControllrt::kEnd);
                m_canClick = true;
                if (!succeeded)
                    showFailure(QStringLiteral("急救失败"), message);
                emit operationFinished();
            });
    m_canClick = false;
    m_showAid->open();
    // Started last, with both signals connected and the window open, so that no output is missed.
    m_firstAidRun->start();
}

// Refreshes under the usual two-second limit. A window closed by replaced() doesn't lead here, as
// its signals are cut.
void DiskViewController::closeShowAidWindow()
{
    getallVolumes();
}

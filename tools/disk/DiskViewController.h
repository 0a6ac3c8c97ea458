#pragma once
// The disk manager (tool 8): the volumes in two groups, internal and external, from the inventory
// of CVolumeMgr, and the six operations on the selected volume: rename, format, safe eject, open,
// mount or unmount, first aid with live output. Every operation is a `diskutil` run off the UI
// thread; the list is refreshed afterwards, and on every mount or unmount of the system.
// Failures are shown with diskutil's own message. Owns its records and dialogs; UI thread.

#include "tools/disk/VolumeObj.h"
#include "widgets/ModuleController.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>

#include <memory>

class DiskCellView;
class FirstAidRun;
class FormatEndViewController;
class FristAidViewController;
class MakeSureFormatViewController;
class QMessageBox;
class QTableWidget;
class RenameViewController;
class ShowAidViewControllrt;
class WatchMountUnmount;

class DiskViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    explicit DiskViewController(QWidget* parent);
    ~DiskViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 8; }
    bool isCanClick() override { return m_canClick; }

    // Refreshes the list unless a refresh runs or one started less than two seconds ago (in the
    // whole process).
    void getallVolumes();
    // Clears the process-wide recently-started flag (an operation's own refresh always runs).
    static void clearRecentlyStarted();
    static bool isRecentlyStarted();

    // Selects a volume row; header rows are refused.
    bool shouldSelectRow(int row);

    // The operations on the selected volume.
    void renameAction();
    void formatAction();
    void ejectAction();
    void openAction();
    void mountAction();
    void firstAidAction();

    // The dialogs' calls.
    void makeSureToChangeName(const QString& name);
    void makeSureToFormatSelectVolumeWithName(const QString& name, const QString& type);
    void checkDiskAction();
    void repairDiskAction();
    void closeShowAidWindow();

    const QList<VolumeObjPtr>& allVolumeArr() const { return m_allVolumeArr; }
    // The shown rows: a null record is a group header ("A").
    const QList<VolumeObjPtr>& allVolumeArrSort() const { return m_allVolumeArrSort; }
    int inDiskCout() const { return m_inDiskCout; }
    VolumeObjPtr selectVolume() const { return m_selectVolume; }
    int selectIndex() const { return m_selectIndex; }
    bool isScan() const { return m_isScan; }
    bool isMount() const { return m_isMount; }
    // The record whose mount point is "/", if listed.
    VolumeObjPtr systemVolume() const;

    QTableWidget* tableView() const { return m_table; }
    DiskCellView* cell(int row) const;
    WatchMountUnmount* watcher() const { return m_watch; }
    // The open dialog of each kind, or null.
    RenameViewController* renameDialog() const;
    MakeSureFormatViewController* formatDialog() const;
    FormatEndViewController* formatEndDialog() const;
    FristAidViewController* firstAidDialog() const;
    ShowAidViewControllrt* showAidDialog() const;
    QMessageBox* failureDialog() const;

signals:
    // A refresh has been published.
    void volumesUpdated();
    // An operation has ended (after its dialogs and refresh requests).
    void operationFinished();

private:
    QWidget* buildView(QWidget* parent);
    void publish(QList<VolumeObjPtr> volumes);
    void reloadData();
    void fillCell(DiskCellView* cell, int row);
    void startFirstAid(bool repair);
    void showFormatEnd(bool succeeded, const QString& message);
    void showFailure(const QString& title, const QString& message);
    template <typename Work, typename Done> void runInBackground(Work work, Done done);

    QWidget* m_view = nullptr;
    QTableWidget* m_table = nullptr;
    WatchMountUnmount* m_watch = nullptr;

    QList<VolumeObjPtr> m_allVolumeArr;
    QList<VolumeObjPtr> m_allVolumeArrSort;
    int m_inDiskCout = 0;
    VolumeObjPtr m_selectVolume;
    int m_selectIndex = -1;
    bool m_isScan = false;
    bool m_canClick = true;
    bool m_isMount = false;
    QList<QFuture<void>> m_work; // operations still running off the UI thread
    QFutureWatcher<QList<VolumeObjPtr>> m_scan;

    QPointer<RenameViewController> m_rename;
    QPointer<MakeSureFormatViewController> m_format;
    QPointer<FormatEndViewController> m_formatEnd;
    QPointer<FristAidViewController> m_firstAid;
    QPointer<ShowAidViewControllrt> m_showAid;
    QPointer<QMessageBox> m_failure;
    std::unique_ptr<FirstAidRun> m_firstAidRun;
};

#pragma once
// Tool 0, the junk cleaner: home (scan button) -> scanning (progress, current path, stop) ->
// results (five category rows, the total to clean, clean and back buttons) <-> item list of one
// category; clean -> cleaning (rows busy, every button and the tool switch refused) -> done (the
// cleaned total). The scan runs on the shared FastCleanScanFile on a background thread; the clean
// removes the selected items one by one on a background thread through FastCleanFileNode and,
// when the whole trash category was selected, has the platform empty the trash on a further
// thread that nobody waits for. Lives on the UI thread for the life of the process; the category
// nodes are the UI thread's except while the clean runs, when only the clean touches them (the
// views that could change them are disabled).

#include "tools/junk/FastTypeView.h"
#include "tools/junk/TCTreeNode.h"
#include "widgets/ModuleController.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

class FastCleanItemModel;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class SelectAllButton;
class SizeMeasureSwitch;

class FastCleanViewController : public QObject, public ModuleController, public FastTypeViewDelegate {
    Q_OBJECT
public:
    explicit FastCleanViewController(QWidget* parent = nullptr);
    ~FastCleanViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 0; }
    bool isCanClick() override { return m_isCanClick; }

    // Actions, as the controls call them.
    void beginScanFile();
    void stopButtonAction();
    void checkBoxButtonAction(int tag) override;
    void detailButtonAction(int tag) override;
    void clickButtonAction(int row);
    void setAllSelectOrNoSelect();
    void backToDetailButtonAction();
    void beginCleanFile();
    void backHomeButtonAction();

    // The full-disk-access status of the platform (2 granted, 1 denied, 0 undetermined).
    static int getAuthorizationStatus();

    // State, for the shell and tests.
    const QList<TCTreeNodePtr>& allTypeArr() const { return m_allTypeArr; }
    const QList<FastTypeView*>& allListViewArr() const { return m_allListViewArr; }
    qint64 totalSize() const { return m_totalSize; }
    qint64 cleanTotalSize() const { return m_cleanTotalSize; }
    TCTreeNodePtr selectTreeNode() const { return m_selectTreeNode; }
    int aSelectAllState() const { return m_aSelectAllState; }

    QWidget* mainView = nullptr;
    QWidget* scanView = nullptr;
    QWidget* detailView = nullptr;
    QWidget* subDetailView = nullptr;
    QProgressBar* progressView = nullptr;
    QLabel* pathLabel = nullptr;
    QPushButton* scanBut = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* totalSizeLabel = nullptr;
    QLabel* completedLabel = nullptr;
    QLabel* cleanProgressLabel = nullptr; // items and bytes done, while a clean runs
    QPushButton* cleanBut = nullptr;
    QPushButton* backHomeButton = nullptr;
    QTableView* subDetailTableView = nullptr;
    FastCleanItemModel* subDetailModel = nullptr;
    QLabel* subDetailTitleLabel = nullptr;
    QLabel* selectFileLabel = nullptr;
    QPushButton* backToDetailButton = nullptr;
    SelectAllButton* selectAllButton = nullptr;
    QLabel* normalLable = nullptr;
    // Data size or disk usage of the rows, the item list and the totals.
    SizeMeasureSwitch* measureSwitch = nullptr;

signals:
    // The results rows are up (after every scan, stopped or not).
    void scanFinished();
    // While a clean runs, after each selected item: done of items tried, bytes removed so far.
    void cleanProgress(int done, int items, qint64 bytes);
    // The clean has ended and cleanEnd ran.
    void cleanFinished();
    // The full-disk-access window is about to run (it is modal).
    void accessWindowShown();

private:
    void buildViews(QWidget* parent);
    QWidget* buildHome();
    QWidget* buildDetail();
    QWidget* buildSubDetail();
    QPushButton* backButton(QWidget* parent, void (FastCleanViewController::*action)());

    void getPath(const QString& path);
    void getProgress(int index);
    void showPendingPath();
    void addDetailView();
    void recomputeRows();
    void showHeaderBeforeCleaning();
    void showHeaderAfterCleaning();
    void updateCleanButton();
    void changeSelectLabel();
    void setAllSelectBut();
    void cleanEnd();
    void showMeasure(SizeMeasure measure);
    void runAccessWindow();
    void cleanFinishedOnUiThread(qint64 cleaned);
    void showCleanProgress(int done, int items, qint64 bytes);
    // The clean itself, on its background thread: returns the bytes removed (as parsed texts).
    qint64 removeSelected(QList<TCTreeNodePtr> categories, int items);

    QWidget* m_view = nullptr;
    bool m_isCanClick = true;
    QList<TCTreeNodePtr> m_allTypeArr;
    QList<FastTypeView*> m_allListViewArr;
    qint64 m_totalSize = 0;
    qint64 m_cleanTotalSize = 0;
    TCTreeNodePtr m_selectTreeNode;
    int m_aSelectAllState = 0;

    // The scanner reports paths faster than a screen can show them: keep the newest, show it on
    // the next frame.
    QString m_pendingPath;
    QTimer m_pathTimer;

    bool m_scanning = false; // from the scan button until the results are shown
    QFuture<void> m_scanJob;
    QFuture<void> m_cleanJob;
    QFuture<void> m_trashJob;
};

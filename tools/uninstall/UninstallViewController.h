#pragma once
// The uninstaller (tool 2): the inventory of applications, widgets and plug-ins in three
// segments, with the filter, the sort, ticking and the uninstall actions that open the
// confirmation window. UI thread only; lives as long as the process. The initial scan and the
// sizes run on the long-work pool and hand each record to the UI thread; the destructor stops
// and waits for them.

#include "widgets/ModuleController.h"
#include "base/TriStateSelection.h"
#include "tools/uninstall/AMAppItem.h"

#include <QFuture>
#include <QObject>

#include <atomic>
#include <memory>

class AMRelatedFilesWindowController;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class SelectAllButton;
class UninstallTableModel;

class UninstallViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    // scanAtLoad false: the inventory scan waits for begimScanFile (tests).
    explicit UninstallViewController(QWidget* parent, bool scanAtLoad = true);
    ~UninstallViewController() override;

    QWidget* getView() override { return m_view; }
    int getViewID() const override { return 2; }
    bool isCanClick() override { return true; }

    void begimScanFile();
    void getApplications();
    // Walk one folder of a segment on the calling thread (the refresh).
    void applicationsInPath(const QString& folder);
    void widgetsInPath(const QString& folder);
    void pluginsInPath(const QString& folder);

    void segmentClickAction(int segment);
    void controlTextDidChange(const QString& text);
    void refButtonAction();
    void tableViewDidClickTableColumn(int column);
    void clickButtonAction(int row);
    void selectAllButtonAction();
    void changeSelectAllButtonState();
    void uninstallAppButtonAction();
    void oneAppRemove(int row);
    void completeCleanRelatedFiles();

    // What the screen holds (the tests read it).
    int appsType() const { return m_appsType; }
    bool isScan() const { return m_isScan.load(); }
    bool isSort() const { return m_isSort; }
    int selectRow() const { return m_selectRow; }
    const QList<AMAppItemPtr>& showListArr() const { return m_showListArr; }
    const QList<AMAppItemPtr>& fullList(int segment) const;
    const QList<AMAppItemPtr>& selectionList(int segment) const;
    QString nameHeaderTitle() const;
    QString countText() const; // the count label without its markup
    TriStateSelection::State selectAllState() const;
    QPushButton* uninstallButton() const { return m_uninstallButton; }
    QLineEdit* searchField() const { return m_search; }
    QTableView* tableView() const { return m_table; }
    UninstallTableModel* model() const { return m_model; }
    AMRelatedFilesWindowController* relatedFilesWindow() const { return m_related; }
    int sortColumn() const { return m_sortColumn; }

signals:
    void scanFinished();
    void sizeFilled(const AMAppItemPtr& item);

private:
    void buildView(QWidget* parent);
    QList<AMAppItemPtr>& full(int segment);
    QList<AMAppItemPtr>& selection(int segment);
    // Takes an application record into the lists; true when it became a shown row.
    bool applicationFound(const AMAppItemPtr& item);
    void recordsFound(int segment, const QList<AMAppItemPtr>& items);
    void scanEnded();
    void requestSize(const AMAppItemPtr& item);
    void openRelatedFiles(const QList<AMAppItemPtr>& bundles);
    void setControlsEnabled(bool enabled);
    void tableClicked(const QModelIndex& index);

    int m_appsType = 0;
    QStringList m_searchPaths[3];
    QList<AMAppItemPtr> m_allApplications, m_widgetsArr, m_pluginsArr;
    QList<AMAppItemPtr> m_uninsatllAppArr, m_uninsatllWidgtsArr, m_uninsatllPlugetsArr;
    QList<AMAppItemPtr> m_showListArr;
    int m_selectRow = -1;
    std::atomic<bool> m_isScan{false};
    bool m_isSort = false;
    bool m_isUninsatllOne = false;
    int m_sortColumn = -1;

    std::atomic<bool> m_stop{false};
    QFuture<void> m_scan;
    QList<QFuture<void>> m_sizeJobs;

    QWidget* m_view = nullptr;
    QButtonGroup* m_segments = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_refresh = nullptr;
    QTableView* m_table = nullptr;
    UninstallTableModel* m_model = nullptr;
    SelectAllButton* m_selectAll = nullptr;
    QLabel* m_countLabel = nullptr;
    QPushButton* m_uninstallButton = nullptr;
    AMRelatedFilesWindowController* m_related = nullptr;
};

#pragma once
// The file shredder (tool 6): the start page with its drop area, the shred list with its check
// boxes, and the shred window that runs the erase engine. Everything runs on the UI thread; the
// engine is driven by the end of each srm child, so the UI never waits. Owns its records, the
// engine of the current run and the shred window while it is open.

#include "base/TriStateSelection.h"
#include "tools/shredder/RemoveFileAndFolder.h"
#include "tools/shredder/ShredProgressWindowController.h"
#include "widgets/ModuleController.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>

class DropArea;
class FileShareListModel;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class ShredSelectAllButton;

class FileShareController : public QObject,
                            public ModuleController,
                            public RemoveFileAndFolderDelegate,
                            public ShredProgressWindowDelegate {
    Q_OBJECT
public:
    explicit FileShareController(QWidget* parent);
    ~FileShareController() override;

    QWidget* getView() override;
    int getViewID() const override { return 6; }
    bool isCanClick() override { return m_isCanClick; }

    // Adds chosen or dropped paths: refused as a whole when the first lies on NTFS; "/" ends the
    // addition; paths already listed are skipped.
    void addPathArr(const QStringList& paths);
    // Opens the chooser as a sheet; what it returns is added.
    void openChooser();
    // Replaces the chooser (tests).
    void setChooser(std::function<void(QWidget* parent, std::function<void(QStringList)> done)> chooser)
    {
        m_chooser = std::move(chooser);
    }

    // Select-all: 0 none, 1 some, 2 all checked.
    int returnSelectAllState() const;
    void changeSelectAllButtonState();
    void setAllSelectOrNoSelect();
    void toggleRecord(int row);
    void emptyList();
    // "擦除": opens the shred window.
    void eraseAction();

    // ShredProgressWindowDelegate
    void doDeleteButtonClick() override;
    void cancelShred() override;
    // RemoveFileAndFolderDelegate
    void removeProgress(float percent, const QString& path) override;
    void erasePassProgress(int pass, int passes, quint64 done, quint64 total) override;
    void haveFailEraser() override;
    void removeObjEnd(const FileObjList& processed) override;

    const FileObjList& valueArr() const { return m_valueArr; }
    const FileObjList& deleteErrorArr() const { return m_deleteErrorArr; }
    QWidget* startPage() const { return m_startPage; }
    QWidget* listPage() const { return m_listPage; }
    QWidget* currentPage() const;
    QTableView* tableView() const { return m_table; }
    FileShareListModel* model() const { return m_model; }
    ShredSelectAllButton* selectAllButton() const { return m_selectAll; }
    QPushButton* eraseButton() const { return m_erase; }
    DropArea* startDropView() const { return m_startDrop; }
    DropArea* listDropView() const { return m_listDrop; }
    ShredProgressWindowController* shredWindow() const { return m_shredProgessWC; }

signals:
    // The checked records' sizes are measured and the shred window says what the erase concerns.
    void eraseSizesMeasured();

private:
    void buildStartPage();
    void buildListPage();
    void reloadList();
    void showEndShred();
    // Measures the checked records off the UI thread for the shred window's summary.
    void measureCheckedRecords();

    QStackedWidget* m_view;
    QWidget* m_startPage = nullptr;
    QWidget* m_listPage = nullptr;
    DropArea* m_startDrop = nullptr;
    DropArea* m_listDrop = nullptr;
    QTableView* m_table = nullptr;
    FileShareListModel* m_model = nullptr;
    ShredSelectAllButton* m_selectAll = nullptr;
    QPushButton* m_erase = nullptr;
    QLabel* m_countLabel = nullptr;

    FileObjList m_valueArr;
    TriStateSelection::State m_aSelectAllState = TriStateSelection::State::None;
    FileObjList m_deleteErrorArr;
    FileObjList m_processed; // the engine's entries of the last run
    std::unique_ptr<RemoveFileAndFolder> m_removeFileAndFolder;
    QPointer<ShredProgressWindowController> m_shredProgessWC;
    bool m_isFailedEraser = false;
    bool m_isCancel = false;
    bool m_isCanClick = true;
    std::function<void(QWidget*, std::function<void(QStringList)>)> m_chooser;
    QHash<const FileObj*, quint64> m_recordBytes; // checked records of the current run, measured
    QFuture<void> m_measureJob;
    std::atomic<bool> m_stopMeasure{false};
};

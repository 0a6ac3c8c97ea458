#pragma once
// The duplicate finder's screen logic: the start page (choose or drop a folder), the progress
// page of a running search and the results page (groups by category, check marks, sorting,
// removal of the checked copies, or their replacement with links to the copy kept). The container DuplicateViewController shows one page at a time.
//
// UI thread only. The search and the removal run on worker threads; the search is polled every
// 0.1 s, the removal hands each removed copy to the UI thread and waits for the tree update.

#include "base/TriStateSelection.h"
#include "exec/DuplicateLinker.h"
#include "tools/duplicates/DuplicateKeep.h"
#include "tools/duplicates/DuplicateFilesOpt.h"
#include "tools/duplicates/DuplicateOutlineModel.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QTreeView;
class QWidget;
class SelectAllButton;
class SizeMeasureSwitch;

class SameFileDeleteViewController : public QObject {
    Q_OBJECT
public:
    // Removes one copy (a file or a bundle folder) given by its exact bytes; true on success.
    using Remover = std::function<bool(const QByteArray& path)>;
    // Asks a yes/no question; true for "好的".
    using Asker = std::function<bool(const QString& question)>;

    explicit SameFileDeleteViewController(QWidget* parent);
    ~SameFileDeleteViewController() override;

    QWidget* startView() const { return m_startView; }
    QWidget* progressageView() const { return m_progressView; }
    QWidget* detailView() const { return m_detailView; }

    // Seams: the removal (the program's shared remover unless replaced), the last-copy question, the removal
    // confirmation and the message after a partly failed removal.
    void setRemover(Remover remover) { m_remover = std::move(remover); }
    void setAsker(Asker asker) { m_ask = std::move(asker); }
    void setConfirmRemoval(std::function<bool()> confirm) { m_confirmRemoval = std::move(confirm); }
    void setInformer(std::function<void(const QString&)> inform) { m_inform = std::move(inform); }
    // The folder whose copies "保留所选文件夹中的…" keeps (empty: cancelled); the report after a
    // replacement with links (a summary line and one line per copy not replaced).
    void setKeepFolderChooser(std::function<QString()> choose) { m_chooseKeepFolder = std::move(choose); }
    void setLinkReporter(std::function<void(const QString&, const QString&)> report)
    {
        m_reportLinks = std::move(report);
    }
    // The pauses between the steps of the workflow (1 s, 1.5 s, 0.5 s).
    void setDelays(int finishMs, int stopMs, int removeMs);

    // Starting a search on a folder: the chooser, a drop and the tests go through here.
    void searchFolder(const QString& folder);
    void updatePathString(const QString& path);
    void searchBtnClicked();
    void stopScanBtnClicked();
    void searchFinished();
    void delayBtnChangeStateTime();
    void getPathForSreachDuplicate();

    void constructSubtrees();
    void segmentSelect(int segment);
    void setAllSelectOrNoSelect(bool on);
    void changeAllSelectCheckBoxState();
    // A click in the "Checkbox" column of a group or leaf.
    void clickCheckbox(const TreeNode::Ptr& node);
    void setSelectState(const TreeNode::Ptr& leaf);
    void outlineViewDidClickTableColumn(int column);
    void removeBtnClicked();
    void refreshOutlineView(const TreeNode::Ptr& leaf);
    void deleteParentNode(const TreeNode::Ptr& group);
    void deleteFinished();
    void updateCheckBox();
    void setRemoveButtonState();

    // Ticks every copy of each shown group except the one the policy keeps (a group without such
    // a copy is left unticked).
    void keepCopies(const DuplicateKeep::Policy& policy);
    // Replaces the ticked copies with links to the unticked copy of their group, after asking.
    void linkBtnClicked(exec::DuplicateLinker::Kind kind);
    // The space the current ticks free: a copy that is the same file as one kept frees nothing.
    quint64 ticksFreeBytes() const;
    QString ticksFreeText() const;

    // What the screen holds (for the container and the tests).
    TreeNode::Ptr treeData() const { return m_treeData; }
    TreeNode::Ptr allTreeNode() const { return m_allTreeNode; }
    TreeNode::Ptr categoryTree(int fileType) const;
    const QList<TreeNode::Ptr>& allSelectNumArr() const { return m_allSelectNumArr; }
    QString searchPath() const { return m_searchPath; }
    QString summaryText() const;
    // What a removal of the checked copies concerns: their count and size.
    QString removalSummary() const;
    // After a removal: the copies removed and the space freed (empty before the first).
    QString freedText() const;
    TriStateSelection::State selectAllState() const;
    bool isSearchFinished() const { return m_bSearchFinished; }
    bool isRemoving() const { return m_removing; }
    QTreeView* outline() const { return m_outline; }
    DuplicateOutlineModel* model() const { return m_model; }
    QPushButton* removeButton() const { return m_removeButton; }
    int shownProgress() const { return m_highestProgress; }
    uint64_t categorySize(int fileType) const;
    // Data size or disk usage of the sizes shown.
    SizeMeasureSwitch* measureSwitch() const { return m_measureSwitch; }

    // The extension lists of the categories 1..5 (lower case).
    static const QStringList& extensionsOf(int fileType);
    static int fileTypeOfSegment(int segment);
    static QString segmentTitle(int segment);

signals:
    void changeToProgressView();
    void changeToDetailView();
    void backButtonAction();

private:
    void buildStartView(QWidget* parent);
    void buildProgressView(QWidget* parent);
    void buildDetailView(QWidget* parent);
    void chooseFolder();
    void getPrograss();
    TreeNode::Ptr getTypeFile(int fileType, uint64_t* size);
    void showSelectCountWithFileCount(qsizetype count, const QString& name);
    void setSelectCount();
    QString currentTreeName() const;
    qsizetype leafCount(const TreeNode::Ptr& root) const;
    void setGroupCounter(SimpleNodeData* group, int checked, int all);
    void addToSelection(const TreeNode::Ptr& leaf);
    void dropFromSelection(const TreeNode::Ptr& leaf);
    void checkAllButLast(const TreeNode::Ptr& group);
    void uncheckGroup(const TreeNode::Ptr& group);
    void showCurrentItem(const QString& path);
    void deleteDupFiles(const QList<TreeNode::Ptr>& leaves);
    struct LinkJob {
        TreeNode::Ptr copy, kept; // kept null: the copy cannot be linked (why in refusal)
        exec::DuplicateLinker::Result refusal;
    };
    QList<LinkJob> linkJobs() const;
    void linkDupFiles(const QList<LinkJob>& jobs, exec::DuplicateLinker::Kind kind);
    void showWorkingOn(const TreeNode::Ptr& leaf);
    void linkFinished();
    void setBusy(bool busy);
    static QString reasonText(const exec::DuplicateLinker::Result& result);
    void expandFirstGroup();
    void afterCheckChange();
    // The select-all box and the category buttons (blocked while a removal runs).
    void setSelectionEnabled(bool enabled);
    void showMeasure(SizeMeasure measure);

    QString m_searchPath;
    QByteArray m_searchedRoot; // the folder of the last search, as its bytes
    std::shared_ptr<DuplicateFilesOpt> m_duplicateOpt;
    TreeNode::Ptr m_allTreeNode;
    TreeNode::Ptr m_categoryTrees[7]; // by fileType 1..6
    uint64_t m_categorySizes[7] = {};
    uint64_t m_categoryDiskSizes[7] = {};
    TreeNode::Ptr m_treeData;
    int m_remberWitchSelect = 0;
    QList<TreeNode::Ptr> m_allSelectNumArr;
    QList<TreeNode::Ptr> m_delNodesArr;
    int m_lastColumn = -1;
    bool m_sortDescending = false;
    bool m_bSearchFinished = true;
    bool m_isStopScan = false;
    bool m_duplicateScaned = false;
    bool m_removing = false;
    bool m_toTrash = false; // this removal keeps the copies in the trash (read when it starts)
    std::atomic<bool> m_closing{false}; // the screen is going: the removal worker stops
    int m_highestProgress = 0;
    int m_loadingFrame = 0;
    QTimer m_newTimer;
    QFutureWatcher<void> m_searchWatcher;
    QFutureWatcher<void> m_removeWatcher;
    QFutureWatcher<void> m_linkWatcher;
    QStringList m_linkProblems; // "path：why" of each copy not replaced (UI thread)
    quint64 m_freedBytes = 0;   // what the running replacement freed so far
    int m_finishDelay = 1000, m_stopDelay = 1500, m_removeDelay = 500;

    Remover m_remover;
    Asker m_ask;
    std::function<bool()> m_confirmRemoval;
    std::function<void(const QString&)> m_inform;
    std::function<QString()> m_chooseKeepFolder;
    std::function<void(const QString&, const QString&)> m_reportLinks;

    DuplicateOutlineModel* m_model = nullptr;
    QWidget* m_startView = nullptr;
    QWidget* m_progressView = nullptr;
    QWidget* m_detailView = nullptr;
    QPushButton* m_addButton = nullptr;
    QLabel* m_progressTitle = nullptr;
    QLabel* m_percentLabel = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_currentIcon = nullptr;
    QLabel* m_currentItem = nullptr;
    QPushButton* m_stopButton = nullptr;
    QLabel* m_detailTitle = nullptr;
    QButtonGroup* m_segments = nullptr;
    SizeMeasureSwitch* m_measureSwitch = nullptr;
    QTreeView* m_outline = nullptr;
    SelectAllButton* m_selectAll = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_removeItem = nullptr;
    QLabel* m_freedLabel = nullptr;
    QLabel* m_loadingIcon = nullptr;
    QPushButton* m_backButton = nullptr;
    QPushButton* m_folderButton = nullptr;
    QPushButton* m_searchButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_keepButton = nullptr;
    QPushButton* m_linkButton = nullptr;
    QLabel* m_ticksFreeLabel = nullptr;
};

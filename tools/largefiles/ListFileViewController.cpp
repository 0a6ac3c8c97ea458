/*
 * Takes a folder from choice through scan to removal and mirrors each stage in the widgets.
 * startScanWithPath fills m_rootNodeArr inside a model reset and starts a timer; its ticks and the
 * Controller's finish signal both lead to reloadTreeList. The outline and the map share one model
 * over that tree. m_isScan is true while a scan runs unpaused and m_paused while it is held, and
 * the handlers test these before touching check marks or files. Removal needs a resting tree, so
 * startRemoval ends a held scan before handing the tree to the Controller.
 */
#include "tools/largefiles/ListFileViewController.h"

#include "common/RemovalSummary.h"
#include "common/TrashPreference.h"
#include "platform/Platform.h"
#include "tools/largefiles/EumeRoot.h"
#include "tools/largefiles/FileNode.h"
#include "tools/largefiles/FileTreeModel.h"
#include "tools/largefiles/Progress.h"
#include "tools/largefiles/ProgressWindowController.h"
#include "tools/largefiles/TreemapView.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/AppStyle.h"
#include "widgets/DropArea.h"
#include "widgets/FolderChooser.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"
#include "widgets/ListTable.h"
#include "widgets/MarkSureDeleteWC.h"
#include "widgets/SelectAllButton.h"
#include "widgets/SizeMeasureSwitch.h"
#include "widgets/StartPage.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kRefreshMs = 2000; // progress and outline refresh while scanning
constexpr int kHandOverMs = 150; // the outline takes in scan changes at most this often
constexpr int kConfirmDelayMs = 500;

QPushButton* imageButton(const QString& image, QWidget* parent)
{
    auto* b = new QPushButton(parent);
    b->setFlat(true);
    b->setFixedSize(26, 26);
    b->setIconSize(QSize(22, 22));
    b->setIcon(ImageLib::icon(image));
    b->setCursor(Qt::PointingHandCursor);
    AppStyle::setButtonLook(b, ButtonLook::Bare);
    return b;
}

QFont pixelFont(const QFont& base, int px)
{
    QFont f = base;
    f.setPixelSize(px);
    return f;
}

} // namespace

ListFileViewController::ListFileViewController(QWidget* parent, Controller* controller)
    : QObject(parent), m_controller(controller)
{
    m_controller->setDelegate(this);
    m_controller->setHandOverInterval(kHandOverMs);
    // Must exist before buildListPage, which gives it to the outline and the map.
    m_model = new FileTreeModel(m_controller, &m_rootNodeArr, this);
    buildStartPage(parent);
    buildListPage(parent);
    m_sortTimer.setInterval(kRefreshMs);
    connect(&m_sortTimer, &QTimer::timeout, this, &ListFileViewController::reloadTreeList);
    connect(m_controller, &Controller::scanFinished, this, &ListFileViewController::scanFinished);
    connect(m_controller, &Controller::removeFinished, this, &ListFileViewController::removeEnded);
}

ListFileViewController::~ListFileViewController()
{
    // Another screen may have registered itself in the meantime; its place as delegate is left
    // alone.
    if (m_controller->delegate() == this)
        m_controller->setDelegate(nullptr);
    m_controller->dropScan();
    // The pause flag is held by Progress, not by this object, so it would stay set after this
    // object is gone.
    releasePause();
}

void ListFileViewController::buildStartPage(QWidget* parent)
{
    auto* page = new StartPage(
        {QStringLiteral("大文件清理"), QStringLiteral("找出文件夹中占用空间最多的文件，从大到小排列"),
         QStringLiteral("lag_file_drop"), QStringLiteral("将文件夹拖放到这里"), QStringLiteral("添加")},
        parent);
    m_aLoadView = page;
    m_aLoadView->setObjectName(QStringLiteral("aLoadView"));
    page->primaryButton()->setObjectName(QStringLiteral("addButton"));
    connect(page->primaryButton(), &QPushButton::clicked, this, &ListFileViewController::chooseFolder);
    connect(page->dropArea(), &DropArea::clicked, this, &ListFileViewController::chooseFolder);
    // Of several dropped paths the first is scanned. constFirst() needs a non-empty list.
    connect(page->dropArea(), &DropArea::pathsDropped, this,
            [this](const QStringList& paths) { startScanWithPath(paths.constFirst()); });
}

void ListFileViewController::buildListPage(QWidget* parent)
{
    m_listView = new QWidget(parent);
    m_listView->setObjectName(QStringLiteral("listView"));
    auto* layout = new QVBoxLayout(m_listView);
    layout->setContentsMargins(16, 10, 16, 12);
    layout->setSpacing(8);

    // The scan's progress: the bar, the percentage, pause and stop.
    m_progressArea = new QWidget(m_listView);
    m_progressArea->setObjectName(QStringLiteral("progressArea"));
    auto* progress = new QHBoxLayout(m_progressArea);
    progress->setContentsMargins(0, 0, 0, 0);
    m_progressBar = new QProgressBar(m_progressArea);
    // Tenths of a percent, so reloadTreeList sets the value to the percentage times 10.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedSize(220, 8);
    AppAppearance::setSheet(
        m_progressBar,
        QStringLiteral("QProgressBar { border: none; background: {track}; border-radius: 4px; }"
                       " QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
    m_progressLabel = new QLabel(QStringLiteral("0%"), m_progressArea);
    m_progressLabel->setObjectName(QStringLiteral("progressLabel"));
    m_progressLabel->setMinimumWidth(48);
    AppAppearance::setSheet(m_progressLabel, QStringLiteral("color: {secondary};"));
    m_pauseButton = imageButton(QStringLiteral("pause_normal"), m_progressArea);
    m_pauseButton->setObjectName(QStringLiteral("pauseButton"));
    m_stopButton = imageButton(QStringLiteral("stop_normal"), m_progressArea);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    m_stopButton->setToolTip(QStringLiteral("停止"));
    progress->addWidget(m_progressBar);
    progress->addWidget(m_progressLabel);
    progress->addWidget(m_pauseButton);
    progress->addWidget(m_stopButton);

    // Top: back, and the progress area while scanning.
    auto* top = new QHBoxLayout;
    m_backButton = AppButtons::back(m_listView);
    top->addWidget(m_backButton);
    auto* title = new QLabel(QStringLiteral("大文件清理"), m_listView);
    title->setFont(pixelFont(title->font(), 15));
    AppAppearance::setSheet(title, QStringLiteral("color: {secondary};"));
    top->addWidget(title);
    // After the title while scanning; its room stays when the scan ends, so nothing moves.
    top->addSpacing(16);
    top->addWidget(m_progressArea);
    keepRoom(m_progressArea);
    top->addStretch(1);
    m_measureSwitch = new SizeMeasureSwitch(QStringLiteral("LargeFiles/SizeMeasure"), m_listView);
    // The connection below carries later changes; the switch's current measure has to be copied
    // into the tree here, before the first scan.
    m_rootNodeArr.setMeasure(m_measureSwitch->measure());
    connect(m_measureSwitch, &SizeMeasureSwitch::measureChanged, m_model, &FileTreeModel::setMeasure);
    top->addWidget(m_measureSwitch);
    top->addSpacing(8);
    m_viewSwitch = new QPushButton(QStringLiteral("分布图"), m_listView);
    m_viewSwitch->setObjectName(QStringLiteral("viewSwitch"));
    m_viewSwitch->setCheckable(true);
    m_viewSwitch->setToolTip(QStringLiteral("在列表和大小分布图之间切换"));
    top->addWidget(m_viewSwitch);
    layout->addLayout(top);

    // The outline.
    m_outline = new QTreeView(m_listView);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setModel(m_model);
    ListKeys* keys = setUpListView(m_outline, FileTreeModel::CheckBox);
    // Lets the view measure one row and reuse its height, which keeps large trees quick. It holds
    // only as long as rows do not differ in height.
    m_outline->setUniformRowHeights(true);
    m_outline->setIconSize(QSize(16, 16));
    // Branch lines and expand arrows belong beside the name; by default they would sit in the
    // first column, with the check boxes.
    m_outline->setTreePosition(FileTreeModel::Name);
    m_outline->setAllColumnsShowFocus(true);
    m_outline->setTextElideMode(Qt::ElideMiddle);
    QHeaderView* header = m_outline->header();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setFixedHeight(26);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Must follow the call above, which sets every section to Fixed. Path then takes the width
    // that the fixed columns leave.
    header->setSectionResizeMode(FileTreeModel::Path, QHeaderView::Stretch);
    header->resizeSection(FileTreeModel::CheckBox, 30);
    header->resizeSection(FileTreeModel::Name, 250);
    header->resizeSection(FileTreeModel::Size, 90);
    header->resizeSection(FileTreeModel::OpenFinder, 34);
    header->resizeSection(FileTreeModel::Pareview, 34);
    m_selectAll = new SelectAllButton(header);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    placeSelectAll(m_selectAll, m_outline, FileTreeModel::CheckBox);

    // The size map: the same tree as rectangles, switchable with the outline.
    m_mapPage = new QWidget(m_listView);
    auto* mapLayout = new QVBoxLayout(m_mapPage);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->setSpacing(4);
    auto* mapBar = new QHBoxLayout;
    m_mapUpButton = new QPushButton(QStringLiteral("上一级"), m_mapPage);
    m_mapUpButton->setObjectName(QStringLiteral("mapUpButton"));
    m_mapPathLabel = new QLabel(m_mapPage);
    m_mapPathLabel->setObjectName(QStringLiteral("mapPathLabel"));
    AppAppearance::setSheet(m_mapPathLabel, QStringLiteral("color: {secondary};"));
    // Folder names may contain characters that look like markup; plain text shows them as they
    // are.
    m_mapPathLabel->setTextFormat(Qt::PlainText);
    mapBar->addWidget(m_mapUpButton);
    mapBar->addWidget(m_mapPathLabel, 1);
    mapLayout->addLayout(mapBar);
    m_treemap = new TreemapView(m_model, &m_rootNodeArr, m_mapPage);
    mapLayout->addWidget(m_treemap, 1);

    m_views = new QStackedWidget(m_listView);
    m_views->addWidget(m_outline);
    m_views->addWidget(m_mapPage);
    layout->addWidget(m_views, 1);

    // Bottom: the selection line and "删除".
    auto* bottom = new QHBoxLayout;
    m_selectionLabel = new QLabel(m_listView);
    m_selectionLabel->setObjectName(QStringLiteral("selectionLabel"));
    AppAppearance::setSheet(m_selectionLabel, QStringLiteral("color: {secondary};"));
    bottom->addWidget(m_selectionLabel);
    m_freedLabel = new QLabel(m_listView);
    m_freedLabel->setObjectName(QStringLiteral("freedLabel"));
    AppAppearance::setSheet(m_freedLabel, QStringLiteral("color: {accent-text};"));
    m_freedLabel->hide();
    bottom->addSpacing(12);
    bottom->addWidget(m_freedLabel);
    bottom->addStretch(1);
    m_removeButton = AppButtons::primary(QStringLiteral("删除"), m_listView);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    m_removeButton->setEnabled(false);
    keys->setRemoveButton(m_removeButton); // removal asks first
    bottom->addWidget(m_removeButton);
    layout->addLayout(bottom);

    connect(m_backButton, &QPushButton::clicked, this, &ListFileViewController::backButtonClicked);
    connect(m_pauseButton, &QPushButton::clicked, this, &ListFileViewController::pauseButtonClicked);
    connect(m_stopButton, &QPushButton::clicked, this, &ListFileViewController::stopButtonClicked);
    connect(m_selectAll, &SelectAllButton::clicked, this, &ListFileViewController::selectAllClicked);
    connect(m_removeButton, &QPushButton::clicked, this, &ListFileViewController::removeButtonClicked);
    connect(m_outline, &QTreeView::clicked, this, &ListFileViewController::cellClicked);
    connect(m_viewSwitch, &QPushButton::toggled, this, &ListFileViewController::setMapShown);
    connect(m_mapUpButton, &QPushButton::clicked, m_treemap, &TreemapView::showParentFolder);
    connect(m_treemap, &TreemapView::shownFolderChanged, this, &ListFileViewController::updateMapBar);
    connect(m_treemap, &TreemapView::itemClicked, this, &ListFileViewController::selectInOutline);
    // Connected after setModel(), since that call gives the view a new selection model and a
    // connection to the earlier one would be lost. Moving through the outline by mouse or keyboard
    // thus also moves the mark in the map.
    connect(m_outline->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { m_treemap->setSelectedNode(m_model->node(current)); });
    // Shared by expanding and collapsing. The Controller learns the new state before refresh(), so
    // the layout is re-read with it, and the selection is dropped along with the remembered row.
    auto expandChanged = [this](const QModelIndex& index, bool expanded) {
        if (FileNode* node = m_model->node(index))
            m_controller->setNodeExpanded(node, expanded);
        m_selectedRow = -1;
        m_outline->clearSelection();
        m_model->refresh();
    };
    connect(m_outline, &QTreeView::expanded, this,
            [expandChanged](const QModelIndex& i) { expandChanged(i, true); });
    connect(m_outline, &QTreeView::collapsed, this,
            [expandChanged](const QModelIndex& i) { expandChanged(i, false); });
}

// open() returns at once and the path arrives later through fileSelected, so cancelling starts
// nothing. The parent window lives on, hence the dialog deletes itself on closing; otherwise one
// would pile up per click.
void ListFileViewController::chooseFolder()
{
    auto* dialog = new FolderChooser(m_aLoadView->window(), QStringLiteral("选择搜索路径"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QFileDialog::fileSelected, this,
            [this](const QString& path) { startScanWithPath(path); });
    dialog->open();
}

// Returns false, with nothing changed, for an empty path, a running scan, a removal under way or a
// folder without entries. A paused scan has m_isScan false, so it passes the test and is dropped
// in favour of the new one.
bool ListFileViewController::startScanWithPath(const QString& path)
{
    if (path.isEmpty() || m_isScan || m_controller->isRemoving() || !Controller::folderHasEntries(path))
        return false;
    m_controller->dropScan();
    // A leftover m_paused would make the first click on the pause button of the new scan count as
    // a resume.
    releasePause();
    m_selectionLabel->hide();
    m_freedLabel->hide();
    setProgressAreaVisible(true);
    m_progressLabel->setText(QStringLiteral("0%"));
    m_progressBar->setValue(0);
    m_stopButton->setEnabled(true);
    // Set by hand and not through changeSelectAllButtonState, which would show the selection line
    // hidden above.
    m_selectAll->setState(TriStateSelection::State::None);
    m_selectAllButSt = 0;
    m_removeButton->setEnabled(false);
    // The old nodes go away inside the reset, so the views give up their indexes to them first.
    m_model->resetTree([&] { m_controller->eumeAllRootFileNodeWithRootArr(&m_rootNodeArr, path); });
    // Were the scan to finish within the call above, scanFinished would ignore it because this is
    // still false; the first timer tick then notices the end through isScanFinished().
    m_isScan = true;
    m_sortTimer.start();
    m_listPageShown = true;
    emit showListPage();
    return true;
}

// Called by the timer, by the Controller as its delegate and by the stop handler. The model is
// refreshed in each case, the progress display just while a scan runs. Pausing does not stop the
// timer, so a held scan still refreshes the outline while bar and percentage stand still.
void ListFileViewController::reloadTreeList()
{
    m_model->refresh();
    if (!m_isScan)
        return;
    m_stopButton->show();
    m_stopButton->setEnabled(true);
    const float p = m_controller->getProgress();
    // The label rounds and the bar truncates: 99.96 reads "100.0%" with the bar at 999, and the
    // scan still counts as running unless the Controller reports it finished.
    m_progressLabel->setText(QString::asprintf("%.1f%%", double(p)));
    m_progressBar->setValue(int(p * 10));
    // A walk that ended without a stop is complete, whatever it could not count.
    if (p >= 100.0f || m_controller->isScanFinished()) {
        m_isScan = false;
        m_backButton->setEnabled(true);
        m_sortTimer.stop();
        m_selectionLabel->setText(QStringLiteral("已选择:0项"));
        m_selectionLabel->show();
        setProgressAreaVisible(false);
    }
}

// Does nothing while paused or after a stop, as m_isScan is false then. A scan that ended during a
// pause is closed by the first tick after resuming.
void ListFileViewController::scanFinished()
{
    // Without waiting for the next tick.
    if (m_isScan)
        reloadTreeList();
}

void ListFileViewController::setPauseImage(bool paused)
{
    // The image shows what a click will do, not the present state: play while paused, pause while
    // running.
    m_pauseButton->setIcon(
        ImageLib::icon(paused ? QStringLiteral("play_normal") : QStringLiteral("pause_normal")));
    m_pauseButton->setToolTip(paused ? QStringLiteral("继续") : QStringLiteral("暂停"));
}

void ListFileViewController::setProgressAreaVisible(bool visible)
{
    m_progressArea->setVisible(visible);
}

// Clears the flag here and the one in Progress together, so they cannot drift apart. m_isScan is
// left to the caller, which either ends the scan or starts another.
void ListFileViewController::releasePause()
{
    if (!m_paused)
        return;
    m_paused = false;
    Progress::shareInit().setIsScanPause(false);
    setPauseImage(false);
}

// m_isScan and m_paused swap places: running is true/false, held is false/true. With both false
// there is no scan to act on and the click is ignored.
void ListFileViewController::pauseButtonClicked()
{
    if (m_paused) {
        m_paused = false;
        m_isScan = true;
        setPauseImage(false);
    } else if (m_isScan) {
        m_paused = true;
        m_isScan = false; // check boxes become usable
        setPauseImage(true);
    } else {
        return;
    }
    // The same call without an argument serves both pausing and resuming, so m_paused has to be in
    // step with Progress before each click.
    Progress::shareInit().isContinue();
}

// Ends the scan but keeps the tree found so far, unlike backButtonClicked, which empties it.
// startRemoval uses it too.
void ListFileViewController::stopButtonClicked()
{
    m_stopButton->setEnabled(false);
    m_sortTimer.stop();
    releasePause();
    m_controller->stopScan();
    // Cleared before reloadTreeList() below, which then refreshes the outline and leaves the
    // progress display alone.
    m_isScan = false;
    setProgressAreaVisible(false);
    m_selectionLabel->setText(QStringLiteral("已选择: 0项"));
    m_selectionLabel->show();
    m_backButton->setEnabled(true);
    m_stopButton->setEnabled(true);
    reloadTreeList();
}

// Leaves the list page and empties the tree. Refused during a removal, which is working on that
// tree. removeEnded calls this as well and relies on isRemoving() being false by then, or the
// empty list would stay on screen.
void ListFileViewController::backButtonClicked()
{
    if (m_controller->isRemoving())
        return;
    changeSelectAllButtonState(0, 0);
    m_controller->dropScan();
    releasePause();
    m_isScan = false;
    m_sortTimer.stop();
    // Comes after dropScan(), so the scan is let go before the tree it was filling is emptied.
    m_model->resetTree([this] { m_rootNodeArr.reset(); });
    m_listPageShown = false;
    emit showStartPage();
}

void ListFileViewController::selectAllClicked()
{
    if (m_isScan || m_rootNodeArr.isEmpty())
        return;
    // Fully checked (1) turns to 0; unchecked (0) and partly checked (2) both turn to 1. From a
    // partial selection the first click thus checks everything and the second clears it.
    const int state = m_selectAllButSt == 1 ? 0 : 1;
    m_controller->selectAllFileNode(state);
    // m_selectAllButSt is not written here: the resulting state and count come back through this
    // class's delegate method of the same name.
    m_controller->changeSelectAllButtonState();
    m_controller->reloadTree();
}

// state is 0 for none, 1 for all and 2 for some. State 2 with a count of 3 gives a partly checked
// box, an enabled remove button and a line naming 3 items.
void ListFileViewController::changeSelectAllButtonState(int state, int count)
{
    m_selectAllButSt = state;
    m_selectAll->setState(state == 1   ? TriStateSelection::State::All
                          : state == 2 ? TriStateSelection::State::Some
                                       : TriStateSelection::State::None);
    m_removeButton->setEnabled(state != 0);
    m_selectionLabel->setText(QStringLiteral("已选择：%1项").arg(count));
    m_selectionLabel->show();
}

void ListFileViewController::cellClicked(const QModelIndex& index)
{
    FileNode* node = m_model->node(index);
    if (!node)
        return;
    m_selectedRow = index.row();
    switch (index.column()) {
    case FileTreeModel::CheckBox:
        // A paused scan counts as not running, so its items can be checked. Protected nodes ignore
        // the click.
        if (!m_isScan && !m_controller->isRemoving() && !m_model->isProtected(node))
            m_controller->toggleNode(node);
        break;
    case FileTreeModel::OpenFinder:
        platform::current().workspace().revealInFileManager(node->path());
        break;
    case FileTreeModel::Pareview:
        // Folders have no preview; a click in their preview cell does nothing.
        if (!node->isDirectory()) {
            emit previewRequested(node->path());
            m_controller->openFileWithFileNode(node);
        }
        break;
    default:
        break;
    }
}

void ListFileViewController::removeButtonClicked()
{
    if (m_isScan || m_selectAllButSt == 0 || m_controller->isRemoving())
        return;
    // Read once and kept, so the question, the removal and the closing line agree even if the
    // preference changes in between.
    m_toTrash = TrashPreference::isOn();
    bool confirmed = false;
    if (m_confirm) {
        confirmed = m_confirm();
    } else {
        MarkSureDeleteWC window(m_listView->window());
        if (m_toTrash)
            window.setMovesToTrash();
        window.setSummary(removalSummary());
        confirmed = window.runModal();
    }
    if (!confirmed)
        return;
    // Events keep running during the delay, so startRemoval tests the state again. With this as
    // the context object the call is dropped if the screen is destroyed first.
    QTimer::singleShot(kConfirmDelayMs, this, &ListFileViewController::startRemoval);
}

void ListFileViewController::startRemoval()
{
    if (m_isScan || m_controller->isRemoving())
        return;
    if (m_paused || !m_controller->isScanFinished()) {
        // A paused scan ends here: the tree must hold still while items leave it.
        stopButtonClicked();
        // Changes still waiting, held back by the hand-over interval, enter the tree while the
        // scan can still be reached; dropScan() therefore comes last.
        if (EumeRoot* scan = m_controller->eumeRoot())
            scan->applyPendingChanges();
        m_controller->dropScan();
    }
    // The window of the previous removal is kept until the next one begins, so progressWindow()
    // stays usable after a removal ends. On the first removal this deletes null, which has no
    // effect.
    delete m_progress;
    m_progress = new ProgressWindowController(m_listView->window(), m_toTrash);
    connect(m_progress, &ProgressWindowController::stopRemove, m_controller, &Controller::stopRemove);
    // Opened before the removal starts, so that even its first progress report finds a window.
    m_progress->open();
    m_controller->deleteFilesWithDic(&m_rootNodeArr, m_toTrash);
}

void ListFileViewController::changeProgressWithPoint(int percent, const QString& path)
{
    if (m_progress)
        m_progress->changeProgressValue(percent, path);
}

QString ListFileViewController::removalSummary() const
{
    QList<FileNode*> nodes;
    // This overload is used to gather the nodes concerned into the list. Three nodes measuring
    // 100, 250 and 50 bytes give a count of 3 and 400 bytes.
    Controller::deleteFilesWithDic(m_rootNodeArr.root(), nodes);
    quint64 bytes = 0;
    for (const FileNode* node : std::as_const(nodes))
        bytes += node->measuredSize();
    return RemovalSummary::concerns(nodes.size(), bytes);
}

void ListFileViewController::removeEnded()
{
    // Uses the Controller's own tally of what was removed, not the figures shown in the question,
    // so the two may differ.
    m_freedLabel->setText(m_toTrash ? RemovalSummary::trashed(m_controller->removedCount(), m_controller->removedBytes())
                                    : RemovalSummary::freed(m_controller->removedCount(), m_controller->removedBytes()));
    m_freedLabel->show();
    // The window may already have been closed; accept() is meant for one still on screen.
    if (m_progress && m_progress->isVisible())
        m_progress->accept();
    if (m_rootNodeArr.isEmpty())
        backButtonClicked();
    else
        m_model->refresh();
}

void ListFileViewController::setMapShown(bool shown)
{
    // The cast gives both branches of the conditional a common type, which two unrelated pointer
    // types would lack. The button text below names the view that a click leads to, not the one
    // shown.
    m_views->setCurrentWidget(shown ? m_mapPage : static_cast<QWidget*>(m_outline));
    m_viewSwitch->setText(shown ? QStringLiteral("列表") : QStringLiteral("分布图"));
    updateMapBar();
}

// Without a shown folder the path is blank and the button disabled. At the root the button is
// disabled too, as there is no parent to go to.
void ListFileViewController::updateMapBar()
{
    const FileNode* folder = m_treemap->shownFolder();
    m_mapUpButton->setEnabled(folder && !folder->isRoot());
    m_mapPathLabel->setText(folder ? folder->path() : QString());
}

void ListFileViewController::selectInOutline(const FileNode* node)
{
    // The outline shows a node only below expanded folders: the highest collapsed one stands for it.
    QList<const FileNode*> chain;
    // Walks up from the node but stores top-down, leaving out the root. A null node or the root
    // itself gives an empty chain, so the index stays invalid and nothing is selected.
    for (const FileNode* n = node; n && !n->isRoot(); n = n->parentNode())
        chain.prepend(n);
    QModelIndex index;
    // With folder a expanded, b inside it collapsed and c inside b, the loop stops at b and its
    // row stands for c. When every folder above is expanded it ends on the node's own row.
    for (const FileNode* n : chain) {
        index = m_model->indexOf(const_cast<FileNode*>(n));
        if (!m_outline->isExpanded(index))
            break;
    }
    if (!index.isValid())
        return;
    m_outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                            QItemSelectionModel::Rows);
    m_outline->scrollTo(index);
    // Setting the current index fires currentChanged, which marks the row's node in the map, b in
    // the case above. This call comes last to put the mark back on the node that was asked for.
    m_treemap->setSelectedNode(node);
}

/*
 * Drives a duplicate search from choosing a folder, through a progress page, to a page of groups
 * whose copies can be ticked, deleted, trashed or replaced with links. searchFolder() starts a
 * worker that a timer polls; when it ends, searchFinished() takes the group tree and splits it by
 * file type, and the chosen segment decides which tree the model shows. Ticks live twice, as
 * selectNum in the tree nodes and as the leaf list m_allSelectNumArr, and the two have to change
 * together. Removal and linking run on a worker that hands every tree change back to the UI thread
 * and waits for it. While m_removing is set, ticks, segments and new searches are refused, so that
 * the worker's leaves stay valid.
 */
#include "tools/duplicates/SameFileDeleteViewController.h"

#include "base/ThreadHandOff.h"
#include "base/WorkPool.h"
#include "common/CommUti.h"
#include "common/RemovalSummary.h"
#include "common/TrashPreference.h"
#include "base/Log.h"
#include "exec/FastCleanFileNode.h"
#include "exec/FileRemoval.h"
#include "platform/Platform.h"
#include "platform/FreedMemory.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/AppStyle.h"
#include "widgets/DropArea.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"
#include "widgets/ListTable.h"
#include "widgets/MarkSureDeleteWC.h"
#include "widgets/SelectAllButton.h"
#include "widgets/SizeMeasureSwitch.h"
#include "widgets/FolderChooser.h"
#include "widgets/StartPage.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTextDocument>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cstring>

namespace {

// The font size is set in pixels on a copy of the button's own font, so family and weight stay as
// they were. The parent owns the returned button.
QPushButton* button(const QString& text, ButtonLook look, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    AppStyle::setButtonLook(b, look);
    b->setCursor(Qt::PointingHandCursor);
    QFont f = b->font();
    f.setPixelSize(13);
    b->setFont(f);
    return b;
}

// A page of the screen and its column layout.
QVBoxLayout* makePage(QWidget*& page, QWidget* parent, const char* name, int marginX, int marginY)
{
    // The new page goes back to the caller through the reference parameter, and the layout is
    // returned. The layout belongs to the page, which belongs to parent, so the caller frees
    // neither.
    page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(marginX, marginY, marginX, marginY);
    return layout;
}

SimpleNodeData* dataOf(const TreeNode::Ptr& node)
{
    return simpleData(node);
}

// The title line: at most 25 characters of the path, then "...".
QString shortPath(const QString& path)
{
    // The dots come on top of the 25 characters: a path of 40 characters is shown as 28, one of
    // exactly 25 is left whole. The callers keep the full path in the tooltip.
    return path.size() > 25 ? path.left(25) + QStringLiteral("...") : path;
}

} // namespace

// Sets the questions and actions up as replaceable function members first, then builds the pages.
// The lambdas read m_detailView through this when they are called, which is why they can be set
// before that page exists.
SameFileDeleteViewController::SameFileDeleteViewController(QWidget* parent)
    : QObject(parent), m_searchPath(platform::current().paths().homePath())
{
    // The program's one removal of a chosen item: plainly, then with administrator rights, each
    // copy reached from the searched folder without following a link on the way. Kept in the
    // trash instead when the user chose so: never deleted then, not even with more rights.
    m_remover = [this](const QByteArray& path) {
        if (!m_toTrash)
            return FastCleanFileNode::shareInstall()->removeFile(m_searchedRoot, path);
        QString error;
        // A failed move is only logged here. The false result is what counts: deleteDupFiles()
        // then leaves the leaf in the tree and in the ticked list.
        if (exec::FileRemoval::trash(m_searchedRoot, path, &error) == exec::FileRemoval::Result::Removed)
            return true;
        blog("--trash file error ---::%@", error);
        return false;
    };
    m_ask = [this](const QString& question) {
        QMessageBox box(QMessageBox::Question, QString(), question, QMessageBox::NoButton, m_detailView);
        QPushButton* ok = box.addButton(QStringLiteral("好的"), QMessageBox::AcceptRole);
        box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
        // Only a click on the first button is a yes. Cancelling or closing the box gives another
        // button or none, so the caller treats it as a refusal.
        return box.clickedButton() == ok;
    };
    m_confirmRemoval = [this] {
        MarkSureDeleteWC window(m_detailView);
        // m_toTrash has already been set by removeBtnClicked() at this point, so the wording of
        // the window matches what m_remover will do.
        if (m_toTrash)
            window.setMovesToTrash();
        window.setSummary(removalSummary());
        return window.runModal();
    };
    m_inform = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::NoButton,
                        m_detailView->window());
        box.addButton(QStringLiteral("好的"), QMessageBox::AcceptRole);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    };
    m_chooseKeepFolder = [this] {
        FolderChooser dialog(m_detailView->window(), QStringLiteral("保留此文件夹中的副本"), m_searchPath);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        // An empty string stands for "no folder": it comes from a cancelled dialog and also from
        // canonicalFilePath() when the path no longer exists. The menu action does nothing in
        // either case.
        return QFileInfo(dialog.selectedFiles().first()).canonicalFilePath();
    };
    m_reportLinks = [this](const QString& summary, const QString& details) {
        // Details are the lines of copies that were not replaced, so their presence turns the
        // plain report into a warning.
        QMessageBox box(details.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, QString(), summary,
                        QMessageBox::NoButton, m_detailView->window());
        box.addButton(QStringLiteral("好的"), QMessageBox::AcceptRole);
        box.setDetailedText(details);
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    };

    // The model has to exist before buildDetailView(), which gives it to the tree view and sets
    // its size measure.
    m_model = new DuplicateOutlineModel(this);
    buildStartView(parent);
    buildProgressView(parent);
    buildDetailView(parent);

    m_newTimer.setInterval(100);
    connect(&m_newTimer, &QTimer::timeout, this, &SameFileDeleteViewController::getPathForSreachDuplicate);
    // The watchers are connected once, before any future is set on them, so no finish can be
    // missed. The slots run on this object's thread and may touch widgets.
    connect(&m_searchWatcher, &QFutureWatcher<void>::finished, this,
            &SameFileDeleteViewController::searchFinished);
    connect(&m_removeWatcher, &QFutureWatcher<void>::finished, this,
            &SameFileDeleteViewController::deleteFinished);
    connect(&m_linkWatcher, &QFutureWatcher<void>::finished, this, &SameFileDeleteViewController::linkFinished);
}

SameFileDeleteViewController::~SameFileDeleteViewController()
{
    // Workers hold their own references; let them end before the screen goes.
    if (m_duplicateOpt)
        m_duplicateOpt->stopSearch();
    // Set before the waits below. Both the removal and the link worker test it ahead of each file,
    // so they end after the file in hand instead of going through the rest of the list.
    m_closing = true;
    // A plain wait is enough here, since the search worker's function uses only its own reference
    // to the search and a copy of the path, and never calls back into this object.
    m_searchWatcher.waitForFinished();
    // The removal worker may be waiting for this thread to take its last tree update.
    while (m_removeWatcher.isRunning() || m_linkWatcher.isRunning())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// All three are milliseconds for single-shot timers: from the end of the search to the results
// page, from the stop click to backButtonAction, and from the confirmed removal to the start of
// its worker.
void SameFileDeleteViewController::setDelays(int finishMs, int stopMs, int removeMs)
{
    m_finishDelay = finishMs;
    m_stopDelay = stopMs;
    m_removeDelay = removeMs;
}

// ---- pages ----------------------------------------------------------------------------------

void SameFileDeleteViewController::buildStartView(QWidget* parent)
{
    auto* page = new StartPage({QStringLiteral("重复文件清理"),
                                QStringLiteral("找出内容完全相同的文件和应用程序，释放被重复占用的空间"),
                                QStringLiteral("duplicates"), QStringLiteral("将文件夹拖到这里"),
                                QStringLiteral("添加")},
                               parent);
    m_startView = page;
    m_startView->setObjectName(QStringLiteral("SameFileDeleteViewController"));
    m_addButton = page->primaryButton();
    m_addButton->setObjectName(QStringLiteral("addButton"));
    connect(m_addButton, &QPushButton::clicked, this, &SameFileDeleteViewController::chooseFolder);
    connect(page->dropArea(), &DropArea::clicked, this, &SameFileDeleteViewController::chooseFolder);
    // The first dropped item is taken when it is a folder.
    connect(page->dropArea(), &DropArea::pathsDropped, this, [this](const QStringList& paths) {
        if (QFileInfo(paths.constFirst()).isDir())
            searchFolder(paths.constFirst());
    });
}

void SameFileDeleteViewController::buildProgressView(QWidget* parent)
{
    QVBoxLayout* layout = makePage(m_progressView, parent, "progressageView", 40, 30);
    m_progressTitle = toneLabel(QString(), 16, "{text}", m_progressView);
    m_progressTitle->setObjectName(QStringLiteral("progressTitle"));
    layout->addWidget(m_progressTitle);
    layout->addStretch(1);
    m_currentIcon = new QLabel(m_progressView);
    m_currentIcon->setFixedSize(120, 120);
    m_currentIcon->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_currentIcon, 0, Qt::AlignHCenter);
    m_percentLabel = toneLabel(QString(), 28, "{accent-text}", m_progressView);
    m_percentLabel->setObjectName(QStringLiteral("percentLabel"));
    m_percentLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_percentLabel);
    m_progressBar = new QProgressBar(m_progressView);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setRange(0, 100);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(8);
    AppAppearance::setSheet(
        m_progressBar,
        QStringLiteral("QProgressBar { background: {track}; border: none; border-radius: 4px; }"
                       " QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
    layout->addWidget(m_progressBar);
    m_currentItem = toneLabel(QString(), 12, "{secondary}", m_progressView);
    m_currentItem->setObjectName(QStringLiteral("currentItem"));
    m_currentItem->setAlignment(Qt::AlignCenter);
    m_currentItem->setMinimumWidth(100);
    // With the Ignored policy the label's text doesn't count towards the layout's width. Otherwise
    // each long path shown during a search would push the page wider.
    m_currentItem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(m_currentItem);
    layout->addStretch(1);
    m_stopButton = button(QStringLiteral("停止"), ButtonLook::Outline, m_progressView);
    m_stopButton->setObjectName(QStringLiteral("stopButton"));
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    connect(m_stopButton, &QPushButton::clicked, this, &SameFileDeleteViewController::stopScanBtnClicked);
}

void SameFileDeleteViewController::buildDetailView(QWidget* parent)
{
    QVBoxLayout* layout = makePage(m_detailView, parent, "detailView", 20, 14);
    layout->setSpacing(10);

    auto* top = new QHBoxLayout;
    m_backButton = AppButtons::back(m_detailView);
    top->addWidget(m_backButton);
    m_detailTitle = toneLabel(QString(), 15, "{text}", m_detailView);
    m_detailTitle->setObjectName(QStringLiteral("detailTitle"));
    top->addWidget(m_detailTitle, 1);
    m_folderButton = button(QStringLiteral("更换文件夹"), ButtonLook::Outline, m_detailView);
    m_folderButton->setObjectName(QStringLiteral("folderButton"));
    top->addWidget(m_folderButton);
    m_searchButton = button(QStringLiteral("重新搜索"), ButtonLook::Outline, m_detailView);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    top->addWidget(m_searchButton);
    layout->addLayout(top);

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The ids given to the group are the segment numbers 0 to 6, so idClicked can go straight to
    // segmentSelect(). They are not file types: fileTypeOfSegment() translates them.
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    for (int s = 0; s <= 6; ++s) {
        auto* b = button(segmentTitle(s), ButtonLook::Segment, m_detailView);
        // The category names stay as the product has them; the tooltip says them in Chinese.
        static const char* const shown[] = {"全部重复文件", "文档", "视频", "音乐", "压缩包", "图片", "其他"};
        b->setToolTip(QString::fromUtf8(shown[s]));
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("segment%1").arg(s));
        m_segments->addButton(b, s);
        segments->addWidget(b);
    }
    m_segments->button(0)->setChecked(true);
    segments->addStretch(1);
    m_measureSwitch = new SizeMeasureSwitch(QStringLiteral("Duplicates/SizeMeasure"), m_detailView);
    // Read once here, because the connection below only brings later changes of the switch.
    m_model->setMeasure(m_measureSwitch->measure());
    connect(m_measureSwitch, &SizeMeasureSwitch::measureChanged, this,
            &SameFileDeleteViewController::showMeasure);
    segments->addWidget(m_measureSwitch);
    layout->addLayout(segments);

    m_outline = new QTreeView(m_detailView);
    m_outline->setObjectName(QStringLiteral("outline"));
    m_outline->setModel(m_model);
    ListKeys* keys = setUpListView(m_outline, DuplicateOutlineModel::Checkbox);
    m_outline->setIconSize({30, 30});
    // Lets the tree view measure one row and reuse the height, which matters with many groups. It
    // holds only as long as all rows are equally high.
    m_outline->setUniformRowHeights(true);
    m_outline->setTextElideMode(Qt::ElideMiddle);
    m_outline->setContextMenuPolicy(Qt::CustomContextMenu);
    m_outline->setRootIsDecorated(true);
    QHeaderView* header = m_outline->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(DuplicateOutlineModel::NameColumn, QHeaderView::Stretch);
    header->resizeSection(DuplicateOutlineModel::Checkbox, 64);
    header->resizeSection(DuplicateOutlineModel::AllSelectNum, 60);
    header->resizeSection(DuplicateOutlineModel::FileSize, 90);
    header->resizeSection(DuplicateOutlineModel::ModifyDate, 150);
    // A child of the header's viewport, so that it sits inside the header over the checkbox column
    // instead of taking a place in the page layout.
    m_selectAll = new SelectAllButton(header->viewport());
    m_selectAll->setObjectName(QStringLiteral("selectAll"));
    placeSelectAll(m_selectAll, m_outline, DuplicateOutlineModel::Checkbox);
    layout->addWidget(m_outline, 1);

    m_summary = toneLabel(QString(), 13, "{secondary}", m_detailView);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setAlignment(Qt::AlignCenter);
    m_summary->setTextFormat(Qt::RichText);
    keepRoom(m_summary); // empty until the search ends
    layout->addWidget(m_summary);

    // Which copy each group keeps, and what the ticks would free.
    auto* keepRow = new QHBoxLayout;
    m_keepButton = button(QStringLiteral("保留…"), ButtonLook::OutlineMenu, m_detailView);
    m_keepButton->setObjectName(QStringLiteral("keepButton"));
    auto* keepMenu = new QMenu(m_keepButton);
    keepMenu->addAction(QStringLiteral("保留最新"), this,
                        [this] { keepCopies({DuplicateKeep::Rule::Newest, {}}); });
    keepMenu->addAction(QStringLiteral("保留最旧"), this,
                        [this] { keepCopies({DuplicateKeep::Rule::Oldest, {}}); });
    keepMenu->addAction(QStringLiteral("保留最短路径"), this,
                        [this] { keepCopies({DuplicateKeep::Rule::Shortest, {}}); });
    keepMenu->addAction(QStringLiteral("保留所选文件夹中的…"), this, [this] {
        // Asked when the action is chosen, not when the menu is built. The folder is encoded to
        // bytes by DupPath, as the searched path is, before it goes into the policy.
        const QString folder = m_chooseKeepFolder();
        if (!folder.isEmpty())
            keepCopies({DuplicateKeep::Rule::InFolder, DupPath::encode(folder)});
    });
    m_keepButton->setMenu(keepMenu);
    keepRow->addWidget(m_keepButton);
    m_ticksFreeLabel = toneLabel(QString(), 12, "{secondary}", m_detailView);
    m_ticksFreeLabel->setObjectName(QStringLiteral("ticksFree"));
    keepRow->addWidget(m_ticksFreeLabel, 1);
    layout->addLayout(keepRow);

    auto* bottom = new QHBoxLayout;
    m_loadingIcon = new QLabel(m_detailView);
    m_loadingIcon->setObjectName(QStringLiteral("loadingIcon"));
    m_loadingIcon->setFixedSize(16, 16);
    m_loadingIcon->hide();
    bottom->addWidget(m_loadingIcon);
    m_removeItem = toneLabel(QString(), 12, "{secondary}", m_detailView);
    m_removeItem->setObjectName(QStringLiteral("removeItem"));
    // As on the progress page, a long path must not widen the window while files are being worked
    // on.
    m_removeItem->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_removeItem->hide();
    bottom->addWidget(m_removeItem, 1);
    m_freedLabel = toneLabel(QString(), 12, "{secondary}", m_detailView);
    m_freedLabel->setObjectName(QStringLiteral("freedLabel"));
    m_freedLabel->hide();
    bottom->addWidget(m_freedLabel);
    bottom->addStretch(0);
    m_removeButton = AppButtons::primary(QStringLiteral("删除"), m_detailView);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    keys->setRemoveButton(m_removeButton); // removal asks first
    // Nothing is ticked yet. From here on setRemoveButtonState() decides about this button and the
    // link button, apart from the places that switch them off for a running job.
    m_removeButton->setEnabled(false);
    m_linkButton = button(QStringLiteral("替换为链接"), ButtonLook::OutlineMenu, m_detailView);
    m_linkButton->setObjectName(QStringLiteral("linkButton"));
    m_linkButton->setToolTip(QStringLiteral("每个路径仍保留其内容，重复占用的空间被释放"));
    auto* linkMenu = new QMenu(m_linkButton);
    linkMenu->addAction(QStringLiteral("替换为硬链接"), this,
                        [this] { linkBtnClicked(exec::DuplicateLinker::Kind::Hard); });
    linkMenu->addAction(QStringLiteral("替换为引用链接(reflink)"), this,
                        [this] { linkBtnClicked(exec::DuplicateLinker::Kind::Reflink); });
    m_linkButton->setMenu(linkMenu);
    m_linkButton->setEnabled(false);
    bottom->addWidget(m_linkButton);
    bottom->addWidget(m_removeButton);
    layout->addLayout(bottom);

    connect(m_backButton, &QPushButton::clicked, this, [this] {
        // Leaving the page is refused while a worker is removing or linking.
        if (!m_removing)
            emit backButtonAction();
    });
    connect(m_folderButton, &QPushButton::clicked, this, &SameFileDeleteViewController::chooseFolder);
    connect(m_searchButton, &QPushButton::clicked, this, [this] { searchFolder(m_searchPath); });
    connect(m_segments, &QButtonGroup::idClicked, this, &SameFileDeleteViewController::segmentSelect);
    // From None a click ticks, from Some or All it clears. After ticking everything the state is
    // Some, as each group keeps a copy, so a second click always clears.
    connect(m_selectAll, &QAbstractButton::clicked, this,
            [this] { setAllSelectOrNoSelect(m_selectAll->state() == TriStateSelection::State::None); });
    connect(header, &QHeaderView::sectionClicked, this,
            &SameFileDeleteViewController::outlineViewDidClickTableColumn);
    connect(m_removeButton, &QPushButton::clicked, this, &SameFileDeleteViewController::removeBtnClicked);
    connect(m_outline, &QTreeView::clicked, this, [this](const QModelIndex& index) {
        // Clicks in other columns only select the row. During a removal or linking the ticks must
        // not change, since the worker goes by the leaves it was handed.
        if (index.column() != DuplicateOutlineModel::Checkbox || m_removing)
            return;
        TreeNode* node = m_model->nodeAt(index);
        // The model gives a bare pointer, while the ticked list keeps shared ones.
        // shared_from_this() joins the node's existing ownership instead of starting a second one.
        if (node)
            clickCheckbox(node->shared_from_this());
    });
    connect(m_outline, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Group rows and empty space have no menu: only a leaf with a name can be opened or shown.
        const SimpleNodeData* d = simpleData(m_model->nodeAt(m_outline->indexAt(pos)));
        if (!d || !d->isLeaf || d->name.isEmpty())
            return;
        // Copied, so that the actions don't depend on the node while menu.exec() runs its own
        // event loop.
        const QString path = d->name;
        QMenu menu(m_outline);
        menu.addAction(QStringLiteral("打开"), this,
                       [path] { platform::current().workspace().openUrl(QUrl::fromLocalFile(path)); });
        menu.addAction(QStringLiteral("在文件夹中显示"), this,
                       [path] { platform::current().workspace().revealInFileManager(path); });
        menu.exec(m_outline->viewport()->mapToGlobal(pos));
    });
}

// ---- search ---------------------------------------------------------------------------------

void SameFileDeleteViewController::chooseFolder()
{
    // A link that was chosen is resolved to the real folder. If that fails the path is empty, and
    // searchFolder() turns it down.
    FolderChooser dialog(m_startView->window(), QStringLiteral("选择搜索路径"), m_searchPath);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Aliases (links) resolved.
    searchFolder(QFileInfo(dialog.selectedFiles().first()).canonicalFilePath());
}

// The single way into a search, used for the chooser, a dropped folder and a repeated search. It
// is refused while another search, a removal or linking runs, because it throws away the tree and
// replaces m_searchedRoot. updatePathString() has to come first: searchBtnClicked() reads the
// m_searchPath it sets.
void SameFileDeleteViewController::searchFolder(const QString& folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || m_searchWatcher.isRunning() || m_removing)
        return;
    updatePathString(folder);
    searchBtnClicked();
    emit changeToProgressView();
}

void SameFileDeleteViewController::updatePathString(const QString& path)
{
    // Clears the mark of an earlier stop. If it stayed set, delayBtnChangeStateTime() would never
    // switch to the results of the new search.
    m_isStopScan = false;
    m_progressBar->setValue(0);
    for (QLabel* title : {m_progressTitle, m_detailTitle}) {
        title->setText(shortPath(path));
        title->setToolTip(path);
    }
    m_searchPath = path;
    // Segment 0 is named after the searched folder.
    const QString name = QFileInfo(path).fileName();
    // The root folder "/" has an empty file name, so the path itself is used as the title.
    m_segments->button(0)->setText(name.isEmpty() ? path : name);
}

// Brings the pages and all result state back to empty, then starts the worker and the polling
// timer. Callers must have made sure that no search or removal is running.
void SameFileDeleteViewController::searchBtnClicked()
{
    m_bSearchFinished = false;
    m_freedLabel->clear();
    m_freedLabel->hide();
    m_progressBar->show();
    m_currentItem->show();
    m_currentIcon->show();
    m_folderButton->setEnabled(false);
    m_removeButton->setEnabled(false);
    m_linkButton->setEnabled(false);
    m_addButton->setEnabled(false);
    m_stopButton->show();
    m_stopButton->setEnabled(true);
    m_selectAll->setState(TriStateSelection::State::None);
    // The model lets go of the old tree before the members that hold it are reset, so the view has
    // no rows left when the nodes go.
    m_model->setRoot(nullptr);
    m_treeData.reset();
    m_allTreeNode.reset();
    for (int t = 0; t <= 6; ++t) {
        m_categoryTrees[t].reset();
        m_categorySizes[t] = 0;
    }
    // Removal goes by this list and not by the tree. A leaf left over from the previous search
    // would be deleted with the next confirmation without being visible anywhere.
    m_allSelectNumArr.clear();
    m_duplicateOpt.reset();
    m_highestProgress = 0;
    m_progressBar->setValue(0);
    m_percentLabel->setText(QStringLiteral("0%"));

    // The worker owns its own reference to the facade.
    auto opt = std::make_shared<DuplicateFilesOpt>();
    m_duplicateOpt = opt;
    // The path travels as encoded bytes, and the same bytes serve as the root that removal and
    // linking are given with every file.
    const QByteArray path = DupPath::encode(m_searchPath);
    m_searchedRoot = path; // read by the removal worker; no search runs while it removes
    m_searchWatcher.setFuture(
        QtConcurrent::run(longWorkPool(), [opt, path] { opt->beginSearchAtPath(path, 0); }));
    // Ticks every 100 ms and goes on after the worker ends, until delayBtnChangeStateTime() stops
    // it, so the last progress values still reach the bar.
    m_newTimer.start();
}

// Moves the bar forwards only. Values below 6 are passed over, leaving the 0% set at the start,
// and so is a step back: with 40 already shown, a reading of 35 changes nothing.
void SameFileDeleteViewController::getPrograss()
{
    const int p = m_duplicateOpt ? m_duplicateOpt->getProgress() : 0;
    if (p < 6 || p < m_highestProgress)
        return;
    m_highestProgress = p;
    m_progressBar->setValue(p);
    m_percentLabel->setText(QStringLiteral("%1%").arg(p));
}

void SameFileDeleteViewController::getPathForSreachDuplicate()
{
    getPrograss();
    if (m_duplicateOpt)
        showCurrentItem(m_duplicateOpt->getCurrentSearchFile());
}

void SameFileDeleteViewController::showCurrentItem(const QString& path)
{
    m_currentItem->setText(path);
    m_currentItem->setToolTip(path);
    if (path.isEmpty()) {
        m_currentIcon->clear();
        return;
    }
    // The icon provider is created at the first use and shared by later calls, since this runs at
    // every timer tick. Widgets and pixmaps are used here, so it belongs on the UI thread.
    static QFileIconProvider icons;
    const QImage image = icons.icon(QFileInfo(path)).pixmap(64, 64).toImage();
    m_currentIcon->setPixmap(QPixmap::fromImage(get120X120BigImage(image, false, 1.0)));
}

// Only asks the search to stop; searchFinished() still runs when the worker has really ended.
// m_isStopScan keeps that later end from opening the results page, as this method leaves by itself
// through backButtonAction after m_stopDelay.
void SameFileDeleteViewController::stopScanBtnClicked()
{
    m_isStopScan = true;
    m_searchButton->setEnabled(false);
    m_stopButton->setEnabled(false);
    m_newTimer.stop();
    if (m_duplicateOpt)
        m_duplicateOpt->stopSearch();
    QTimer::singleShot(m_stopDelay, this, [this] { emit backButtonAction(); });
}

// Runs on the UI thread after a complete search and after a stopped one. When getDuplicateFiles()
// returns false, no tree is set and the counts below come out as 0.
void SameFileDeleteViewController::searchFinished()
{
    platform::returnFreedMemorySoon(); // the search's hashes and buffers
    m_stopButton->setEnabled(false);
    m_addButton->setEnabled(true);
    TreeNode::Ptr root;
    if (m_duplicateOpt && m_duplicateOpt->getDuplicateFiles(root)) {
        m_allTreeNode = root;
        constructSubtrees();
    }
    expandFirstGroup();
    showSelectCountWithFileCount(leafCount(m_treeData), currentTreeName());
    m_duplicateScaned = true;
    QTimer::singleShot(m_finishDelay, this, &SameFileDeleteViewController::delayBtnChangeStateTime);
}

// The second half of searchFinished(), delayed by m_finishDelay so that the progress page can show
// its final state for a moment.
void SameFileDeleteViewController::delayBtnChangeStateTime()
{
    m_bSearchFinished = true;
    m_progressBar->hide();
    m_outline->show();
    m_folderButton->show();
    m_folderButton->setEnabled(true);
    m_searchButton->hide();
    m_searchButton->setEnabled(false);
    // Stopped before the item is cleared: a later tick would fill in the last searched path again.
    m_newTimer.stop();
    showCurrentItem(QString());
    // After a stop the user is already being taken back, so the results page must not come up on
    // top of that.
    if (!m_isStopScan)
        emit changeToDetailView();
}

// ---- categories -----------------------------------------------------------------------------

const QStringList& SameFileDeleteViewController::extensionsOf(int fileType)
{
    // Indexed by file type, in lower case because getTypeFile() lowers a group's extension before
    // looking it up. The lists of types 0 and 6 are empty on purpose: 0 stands for all groups, and
    // 6 takes what no other type claimed. A type outside 1 to 6 gets the empty list too.
    static const QStringList lists[] = {
        {},
        {"doc", "docx", "xls", "xlsx", "mpp", "ppt", "pptx", "txt",  "rtf", "pdf",   "odt",
         "ott", "ods",  "odg", "odf",  "odb", "odp", "htm",  "html", "xml", "pages", "key"},
        {"wav", "aiff", "au", "mp3", "midi", "wma", "acc", "ape", "ra", "aac"},
        {"avi", "rmvb", "rm", "3gp", "3g2", "flv", "mpeg", "mpg", "qt", "qtm", "qtx", "mov", "mpe", "mp4",
         "m4v", "mkv", "wmv", "ogg"},
        {"zip", "rar", "tar", "tar.gz", "tar.bz2"},
        {"bmp", "jpg", "png", "ico", "gif", "tiff", "jpeg", "tga", "exif", "fpx", "svg", "psd", "cdr", "pcd",
         "dxf", "ufo", "eps"},
        {},
    };
    return lists[fileType >= 1 && fileType <= 6 ? fileType : 0];
}

// The order on screen and the order of types differ in one place: segment 2 (Videos) is type 3 and
// segment 3 (Music) is type 2. Indexing m_categoryTrees with a segment number would swap the two.
// Segments out of range count as 0.
int SameFileDeleteViewController::fileTypeOfSegment(int segment)
{
    static const int types[] = {0, 1, 3, 2, 4, 5, 6};
    return segment >= 0 && segment <= 6 ? types[segment] : 0;
}

QString SameFileDeleteViewController::segmentTitle(int segment)
{
    static const char* titles[] = {"全部", "Documents", "Videos", "Music", "Archives", "Pictures", "Others"};
    return QString::fromUtf8(segment >= 0 && segment <= 6 ? titles[segment] : "");
}

// Null for type 0 as well as for numbers out of range, since the tree of all groups is kept in
// m_allTreeNode. deleteParentNode() relies on this to skip a group that has no category.
TreeNode::Ptr SameFileDeleteViewController::categoryTree(int fileType) const
{
    return fileType >= 1 && fileType <= 6 ? m_categoryTrees[fileType] : nullptr;
}

// Type 0 has no size of its own; it is added up from the six types at each call. These are content
// sizes; the space on disk is kept in m_categoryDiskSizes.
uint64_t SameFileDeleteViewController::categorySize(int fileType) const
{
    if (fileType == 0) {
        uint64_t sum = 0;
        for (int t = 1; t <= 6; ++t)
            sum += m_categorySizes[t];
        return sum;
    }
    return fileType >= 1 && fileType <= 6 ? m_categorySizes[fileType] : 0;
}

// Collects the groups of one type under a new root and marks them, so a group lands in one
// category only. Needs m_allTreeNode to be set, and adds to *size without clearing it. Example: a
// group with the extension "JPG" is lowered to "jpg", passes types 1 to 4 and is taken by type 5.
TreeNode::Ptr SameFileDeleteViewController::getTypeFile(int fileType, uint64_t* size)
{
    auto root = SimpleTreeNode::make(SimpleNodeData::groupDataWithName(QStringLiteral("Root")));
    const QStringList& extensions = extensionsOf(fileType);
    for (const TreeNode::Ptr& group : m_allTreeNode->children()) {
        SimpleNodeData* d = dataOf(group);
        if (d->Mark) // every group has an extension text, "" for a name without one
            continue;
        if (fileType != 6 && !extensions.contains(d->extendName.toLower()))
            continue;
        d->Mark = true;
        // Remembered in the group so that deleteParentNode() can find the category tree from which
        // it has to be taken out later.
        d->fileType = fileType;
        *size += d->fileSize;
        root->appendChild(group); // the group stays listed in the all-groups tree
    }
    return root;
}

void SameFileDeleteViewController::constructSubtrees()
{
    if (!m_allTreeNode)
        return;
    // The order matters: type 6 accepts every group not yet marked, so it has to come last or the
    // other categories would stay empty.
    for (int t = 1; t <= 6; ++t) {
        m_categorySizes[t] = 0;
        m_categoryTrees[t] = getTypeFile(t, &m_categorySizes[t]);
        m_categoryDiskSizes[t] = 0;
        for (const TreeNode::Ptr& group : m_categoryTrees[t]->children())
            m_categoryDiskSizes[t] += dataOf(group)->diskSize;
    }
    showMeasure(m_measureSwitch->measure());
    // The segment chosen before the search stays chosen, so the new results open in the same
    // category.
    const int type = fileTypeOfSegment(m_remberWitchSelect);
    m_treeData = type == 0 ? m_allTreeNode : m_categoryTrees[type];
    m_model->setRoot(m_treeData);
}

// Switches the list to the other size measure and rewrites the segment tooltips to match. It is
// called by the switch and again after each search, when the category sums are new.
void SameFileDeleteViewController::showMeasure(SizeMeasure measure)
{
    m_model->setMeasure(measure);
    // Each segment tells the size of its groups.
    for (int s = 0; s <= 6; ++s) {
        const int type = fileTypeOfSegment(s);
        uint64_t size = categorySize(type);
        if (measure == SizeMeasure::Disk) {
            size = 0;
            // Type 0 matches in every round and so gets the sum of all six categories. Any other
            // type matches once, in its own round.
            for (int t = 1; t <= 6; ++t)
                size += type == 0 || type == t ? m_categoryDiskSizes[t] : 0;
        }
        m_segments->button(s)->setToolTip(size ? CommUti::convertVolSpace(size) : QStringLiteral("0.0KB"));
    }
}

void SameFileDeleteViewController::segmentSelect(int segment)
{
    // While removing, the worker goes through what was checked when it began: the shown tree and
    // its check marks stay as they are until it ends.
    if (segment < 0 || segment > 6 || m_removing)
        return;
    // Ticks are not cleared by changing the segment: m_allSelectNumArr goes on holding leaves from
    // the other categories, and a removal covers these as well.
    m_remberWitchSelect = segment;
    if (m_segments->button(segment))
        m_segments->button(segment)->setChecked(true);
    const int type = fileTypeOfSegment(segment);
    m_treeData = type == 0 ? m_allTreeNode : m_categoryTrees[type];
    m_model->setRoot(m_treeData);
    expandFirstGroup();
    // The select-all box speaks for the shown tree only, so it has to be worked out again for the
    // new one.
    changeAllSelectCheckBoxState();
    showSelectCountWithFileCount(leafCount(m_treeData), currentTreeName());
}

QString SameFileDeleteViewController::currentTreeName() const
{
    if (m_remberWitchSelect == 0)
        return QFileInfo(m_searchPath).fileName().isEmpty() ? m_searchPath
                                                            : QFileInfo(m_searchPath).fileName();
    return segmentTitle(m_remberWitchSelect);
}

// Counts the copies, not the groups: the tree has two levels, with groups below the root and
// copies below the groups. A null root gives 0.
qsizetype SameFileDeleteViewController::leafCount(const TreeNode::Ptr& root) const
{
    qsizetype n = 0;
    if (root)
        for (const TreeNode::Ptr& group : root->children())
            n += group->numberOfChildren();
    return n;
}

void SameFileDeleteViewController::expandFirstGroup()
{
    // The row must exist before it is expanded, and the model's root has to be set already; the
    // callers see to that order.
    if (m_treeData && m_treeData->numberOfChildren() > 0)
        m_outline->expand(m_model->index(0, 0));
}

// ---- check marks ----------------------------------------------------------------------------

void SameFileDeleteViewController::setGroupCounter(SimpleNodeData* group, int checked, int all)
{
    group->showSelectNumStr = QStringLiteral("%1/%2").arg(checked).arg(all);
}

// Keeps the leaf's mark and the list in step. The contains() check makes a repeated call harmless:
// a leaf listed twice would be counted twice in the sums and handed to the worker twice.
void SameFileDeleteViewController::addToSelection(const TreeNode::Ptr& leaf)
{
    dataOf(leaf)->selectNum = 1;
    if (!m_allSelectNumArr.contains(leaf))
        m_allSelectNumArr.append(leaf);
}

// The counterpart of addToSelection(), harmless for a leaf that isn't ticked. Neither of the two
// touches the group's own selectNum or counter, which the caller has to bring up to date.
void SameFileDeleteViewController::dropFromSelection(const TreeNode::Ptr& leaf)
{
    dataOf(leaf)->selectNum = 0;
    m_allSelectNumArr.removeAll(leaf);
}

// Ticks every copy but the last in the current child order, so one always remains. With three
// copies the first two are ticked, the third is cleared if it was ticked, and the counter reads
// "2/3". Earlier ticks in the group are overwritten.
void SameFileDeleteViewController::checkAllButLast(const TreeNode::Ptr& group)
{
    const QList<TreeNode::Ptr> leaves = group->children();
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        if (i + 1 < leaves.size())
            addToSelection(leaves[i]);
        else
            dropFromSelection(leaves[i]);
    }
    // For a group, selectNum means 0 for none ticked, 1 for all and 2 for some. For a leaf it is
    // just 0 or 1.
    dataOf(group)->selectNum = 2;
    setGroupCounter(dataOf(group), int(leaves.size()) - 1, int(leaves.size()));
}

void SameFileDeleteViewController::uncheckGroup(const TreeNode::Ptr& group)
{
    for (const TreeNode::Ptr& leaf : group->children())
        dropFromSelection(leaf);
    dataOf(group)->selectNum = 0;
    setGroupCounter(dataOf(group), 0, int(group->numberOfChildren()));
}

// Handles a click on a group or on a copy. A group with anything ticked is cleared, otherwise it
// gets all but its last copy. A copy is toggled, and its group's state and counter are then
// derived afresh from the children.
void SameFileDeleteViewController::clickCheckbox(const TreeNode::Ptr& node)
{
    SimpleNodeData* d = dataOf(node);
    if (!d)
        return;
    if (d->isLeaf) {
        const TreeNode::Ptr group = node->nodeParent();
        if (!group)
            return;
        if (d->selectNum) {
            dropFromSelection(node);
            const int n = int(group->numberOfChildren());
            int unchecked = 0;
            for (const TreeNode::Ptr& leaf : group->children())
                unchecked += dataOf(leaf)->selectNum ? 0 : 1;
            // Example with three copies, two of them ticked: unticking one leaves two unticked,
            // which gives state 2 and "1/3". Unticking the other gives three of three, so state 0
            // and "0/3".
            dataOf(group)->selectNum = unchecked == n ? 0 : unchecked > 0 ? 2 : 1;
            setGroupCounter(dataOf(group), n - unchecked, n);
            setSelectCount();
        } else {
            setSelectState(node);
        }
    } else if (d->selectNum == 1 || d->selectNum == 2) {
        uncheckGroup(node);
    } else {
        checkAllButLast(node);
    }
    afterCheckChange();
}

// Ticks one more copy, and asks first when it is the last one left. With three copies and one
// ticked, 1 < 2 holds, so the tick is set and the counter becomes "2/3". With two ticked, the
// question comes up; a refusal returns before anything has changed. The leaf must have a parent,
// which clickCheckbox() has checked.
void SameFileDeleteViewController::setSelectState(const TreeNode::Ptr& leaf)
{
    const TreeNode::Ptr group = leaf->nodeParent();
    const int n = int(group->numberOfChildren());
    int checked = 0;
    for (const TreeNode::Ptr& l : group->children())
        checked += dataOf(l)->selectNum ? 1 : 0;
    if (checked < n - 1) {
        addToSelection(leaf);
        dataOf(group)->selectNum = 2;
        setGroupCounter(dataOf(group), checked + 1, n);
        return;
    }
    // The last copy of the group.
    if (!m_ask(QStringLiteral("您确定要删除所有重复文件吗？")))
        return;
    addToSelection(leaf);
    dataOf(group)->selectNum = 1;
    setGroupCounter(dataOf(group), n, n);
    changeAllSelectCheckBoxState();
}

// To be called after any change of ticks: buttons first, then the select-all box together with the
// summary line, and last a redraw of the rows.
void SameFileDeleteViewController::afterCheckChange()
{
    setRemoveButtonState();
    changeAllSelectCheckBoxState();
    m_model->refreshAll();
}

// Removing and linking need at least one ticked copy, in whichever segment it is. The keep menu
// needs only a group in the shown tree, since it sets the ticks itself.
void SameFileDeleteViewController::setRemoveButtonState()
{
    m_removeButton->setEnabled(!m_allSelectNumArr.isEmpty() && !m_removing);
    m_linkButton->setEnabled(!m_allSelectNumArr.isEmpty() && !m_removing);
    m_keepButton->setEnabled(m_treeData && m_treeData->numberOfChildren() > 0 && !m_removing);
}

void SameFileDeleteViewController::setAllSelectOrNoSelect(bool on)
{
    if (!m_treeData || m_treeData->numberOfChildren() == 0 || m_removing)
        return;
    for (const TreeNode::Ptr& group : m_treeData->children()) {
        if (on)
            checkAllButLast(group);
        else
            uncheckGroup(group);
    }
    // Some and not All, because checkAllButLast() leaves a copy unticked in each group.
    m_selectAll->setState(on ? TriStateSelection::State::Some : TriStateSelection::State::None);
    setRemoveButtonState();
    setSelectCount();
    m_model->refreshAll();
}

TriStateSelection::State SameFileDeleteViewController::selectAllState() const
{
    return m_selectAll->state();
}

void SameFileDeleteViewController::changeAllSelectCheckBoxState()
{
    bool allNone = true, allFull = true;
    if (m_treeData) {
        for (const TreeNode::Ptr& group : m_treeData->children()) {
            const int s = dataOf(group)->selectNum;
            allNone = allNone && s == 0;
            allFull = allFull && s == 1;
        }
    }
    // None is tested first on purpose: for a missing or empty tree both flags are still true, and
    // the box should then be clear. All needs every group to be ticked completely.
    m_selectAll->setState(allNone   ? TriStateSelection::State::None
                          : allFull ? TriStateSelection::State::All
                                    : TriStateSelection::State::Some);
    showSelectCountWithFileCount(leafCount(m_treeData), currentTreeName());
}

// ---- summary --------------------------------------------------------------------------------

void SameFileDeleteViewController::showSelectCountWithFileCount(qsizetype count, const QString& name)
{
    // The folder name goes into rich text, so it is escaped; a name with "<" or "&" would
    // otherwise be taken as markup. The tooltip below gets the name as it is.
    const QString first = QStringLiteral("“%1”中有%2个文件").arg(name.toHtmlEscaped()).arg(count);
    const QString second = QStringLiteral("在全部中选择了<span style=\"font-family:'%1'; font-size:14px; "
                                          "font-weight:bold;\">%2</span>个文件")
                               .arg(CommUti::getBoldFontName().toHtmlEscaped())
                               .arg(m_allSelectNumArr.size());
    m_summary->setText(QStringLiteral("%1, %2.").arg(first, second));
    m_summary->setToolTip(QStringLiteral("“%1”中有%2个文件").arg(name).arg(count));
    m_ticksFreeLabel->setText(ticksFreeText());
    // Set here too, because changing the segment goes through this method but not through
    // setRemoveButtonState().
    m_keepButton->setEnabled(m_treeData && m_treeData->numberOfChildren() > 0 && !m_removing);
}

void SameFileDeleteViewController::setSelectCount()
{
    showSelectCountWithFileCount(leafCount(m_treeData), currentTreeName());
}

QString SameFileDeleteViewController::summaryText() const
{
    // The label holds markup for the highlighted number; a round through QTextDocument gives the
    // text as the user reads it.
    QTextDocument doc;
    doc.setHtml(m_summary->text());
    return doc.toPlainText();
}

// ---- sorting --------------------------------------------------------------------------------

void SameFileDeleteViewController::outlineViewDidClickTableColumn(int column)
{
    using C = DuplicateOutlineModel;
    if (!m_treeData || (column != C::NameColumn && column != C::FileSize && column != C::ModifyDate))
        return;
    // A second click on the same column turns the order round, while a different column starts
    // ascending again.
    m_sortDescending = column == m_lastColumn ? !m_sortDescending : false;
    m_lastColumn = column;
    // The nodes are sorted in place, behind the model's back. It has to be told before and after,
    // so that the view doesn't work with rows that have moved.
    m_model->aboutToReorder();
    TreeNode& t = *m_treeData;
    if (column == C::NameColumn)
        m_sortDescending ? t.decendingSortName() : t.acendingSortName();
    else if (column == C::FileSize)
        m_sortDescending ? t.decendingSortSize() : t.acendingSortSize();
    else
        m_sortDescending ? t.decendingSortDate() : t.acendingSortDate();
    m_model->reordered();
    m_outline->header()->setSortIndicatorShown(true);
    m_outline->header()->setSortIndicator(column,
                                          m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// ---- removal --------------------------------------------------------------------------------

void SameFileDeleteViewController::removeBtnClicked()
{
    if (m_allSelectNumArr.isEmpty() || m_removing)
        return;
    // Read once per removal, so that the confirmation, the worker and the closing message all go
    // by the same choice even if the setting changes in between.
    m_toTrash = TrashPreference::isOn();
    if (!m_confirmRemoval())
        return;
    // Set before the delay and not when the worker starts. In between, clicks could otherwise
    // change the ticks that were just confirmed, or start a new search.
    m_removing = true;
    setSelectionEnabled(false);
    QTimer::singleShot(m_removeDelay, this, [this] {
        m_searchButton->setEnabled(false);
        m_removeButton->setEnabled(false);
        m_linkButton->setEnabled(false);
        m_keepButton->setEnabled(false);
        m_folderButton->setEnabled(false);
        m_delNodesArr.clear();
        m_freedLabel->hide();
        m_removeItem->show();
        // The worker gets its own copy of the list, since deleteParentNode() changes
        // m_allSelectNumArr on the UI thread while the worker is still going through it.
        const QList<TreeNode::Ptr> leaves = m_allSelectNumArr;
        m_removeWatcher.setFuture(
            QtConcurrent::run(longWorkPool(), [this, leaves] { deleteDupFiles(leaves); }));
    });
}

// Worker thread: reads the leaves it was given, changes nothing but through the UI thread.
void SameFileDeleteViewController::deleteDupFiles(const QList<TreeNode::Ptr>& leaves)
{
    // Files are handled one at a time, with the tree brought up to date after each success, so
    // stopping early leaves the list in agreement with what was removed.
    for (const TreeNode::Ptr& leaf : leaves) {
        if (m_closing)
            return;
        // The raw bytes are used and not the display name, as a file name need not survive the
        // conversion to text and back.
        const QByteArray path = simpleData(leaf)->rawPath;
        if (!m_remover(path))
            continue;
        handoff::runAndWait(this, [this, leaf] {
            const SimpleNodeData* d = simpleData(leaf);
            // Runs through 1 to 12 and starts over: 11 gives 12, and 12 gives 12 % 12 + 1 = 1. The
            // number picks the image file.
            m_loadingFrame = m_loadingFrame % 12 + 1;
            m_loadingIcon->setPixmap(
                ImageLib::pixmap(QStringLiteral("loading_%1.png").arg(m_loadingFrame), {16, 16},
                                 m_loadingIcon->devicePixelRatioF()));
            m_loadingIcon->show();
            m_removeItem->setText(d->name);
            m_removeItem->setToolTip(d->name);
            m_delNodesArr.append(leaf);
            refreshOutlineView(leaf);
        });
    }
}

// Takes a handled copy out of its group and settles what becomes of the group. A partly ticked
// group of three with two ticks goes from "2/3" to "1/2", and disappears when only the unticked
// copy is left. A fully ticked one goes "2/2", "1/1" and disappears with its last copy.
void SameFileDeleteViewController::refreshOutlineView(const TreeNode::Ptr& leaf)
{
    const TreeNode::Ptr group = leaf->nodeParent();
    if (!group)
        return;
    SimpleNodeData* g = dataOf(group);
    const SimpleNodeData* l = dataOf(leaf);
    // The sizes are unsigned, so the subtraction stops at 0 instead of wrapping round to a huge
    // number.
    g->fileSize = g->fileSize >= l->fileSize ? g->fileSize - l->fileSize : 0;
    g->diskSize = g->diskSize >= l->diskSize ? g->diskSize - l->diskSize : 0;
    m_model->removeLeaf(leaf);
    const int n = int(group->numberOfChildren());
    if (n == 0) {
        deleteParentNode(group);
        return;
    }
    if (g->selectNum == 2) {
        if (n == 1) { // a single copy is no longer a duplicate
            deleteParentNode(group);
            return;
        }
        int checked = 0;
        for (const TreeNode::Ptr& l : group->children())
            checked += dataOf(l)->selectNum ? 1 : 0;
        g->selectNum = checked > 0 ? 2 : 0;
        setGroupCounter(g, checked, n);
    } else {
        setGroupCounter(g, g->selectNum == 1 ? n : 0, n);
    }
    m_model->refreshAll();
}

// The caller has to hold its own reference to the group: g is still read after the trees have let
// go of it.
void SameFileDeleteViewController::deleteParentNode(const TreeNode::Ptr& group)
{
    const SimpleNodeData* g = dataOf(group);
    // Out of both trees the group is listed in: the shown one and the other.
    m_model->removeGroup(group);
    if (m_allTreeNode)
        m_allTreeNode->removeChild(group);
    if (TreeNode::Ptr category = categoryTree(g->fileType))
        category->removeChild(group);
    // Copies that lose their row must lose their tick too, as the user could no longer see or undo
    // it.
    for (const TreeNode::Ptr& leaf : group->children())
        m_allSelectNumArr.removeAll(leaf);
}

QString SameFileDeleteViewController::removalSummary() const
{
    // Added up in the measure the list is showing, so the figure in the confirmation agrees with
    // the rows.
    quint64 bytes = 0;
    for (const TreeNode::Ptr& leaf : m_allSelectNumArr)
        bytes += dataOf(leaf)->size(m_model->measure());
    return RemovalSummary::concerns(m_allSelectNumArr.size(), bytes);
}

QString SameFileDeleteViewController::freedText() const
{
    return m_freedLabel->text();
}

// Ends a removal on the UI thread. Removed leaves leave the ticked list first, so whatever is
// still in it counts as failed; this has to be read before updateCheckBox() clears the ticks of
// the shown tree. The removed leaves are still held by m_delNodesArr, which is why their sizes can
// be added up although their rows are gone.
void SameFileDeleteViewController::deleteFinished()
{
    quint64 freed = 0;
    for (const TreeNode::Ptr& leaf : std::as_const(m_delNodesArr)) {
        m_allSelectNumArr.removeAll(leaf);
        freed += dataOf(leaf)->size(m_model->measure());
    }
    m_freedLabel->setText(m_toTrash ? RemovalSummary::trashed(m_delNodesArr.size(), freed)
                                    : RemovalSummary::freed(m_delNodesArr.size(), freed));
    m_freedLabel->show();
    const bool someFailed = !m_allSelectNumArr.isEmpty();
    m_delNodesArr.clear();
    m_removing = false;
    setSelectionEnabled(true);
    if (someFailed)
        m_inform(m_toTrash ? QStringLiteral("某些文件无法移到回收站，仍在原处。")
                           : QStringLiteral("某些需要管理员权限的文件无法删除！"));
    changeAllSelectCheckBoxState();
    updateCheckBox();
    m_bSearchFinished = true;
    m_removeItem->hide();
    m_loadingIcon->hide();
    m_detailTitle->show();
    m_searchButton->setEnabled(true);
    m_folderButton->setEnabled(true);
    setRemoveButtonState();
    setSelectCount();
}

// Covers the select-all box and the segment buttons. The row checkboxes stay active in the view,
// and their clicks are turned away by the m_removing test.
void SameFileDeleteViewController::setSelectionEnabled(bool enabled)
{
    m_selectAll->setEnabled(enabled);
    for (QAbstractButton* segment : m_segments->buttons())
        segment->setEnabled(enabled);
}

void SameFileDeleteViewController::updateCheckBox()
{
    if (m_treeData) {
        for (const TreeNode::Ptr& group : m_treeData->children())
            uncheckGroup(group);
    }
    m_selectAll->setState(TriStateSelection::State::None);
    m_model->refreshAll();
}

// ---- keeping one copy, replacing the others with links --------------------------------------

void SameFileDeleteViewController::keepCopies(const DuplicateKeep::Policy& policy)
{
    if (!m_treeData || m_removing)
        return;
    for (const TreeNode::Ptr& group : m_treeData->children()) {
        // The result is an index into the group's children, or negative when the policy finds no
        // copy to keep. Such a group is cleared rather than having some other copy kept in its
        // place.
        const qsizetype kept = DuplicateKeep::choose(policy, DuplicateKeep::copiesOf(*group));
        if (kept < 0) {
            uncheckGroup(group);
            continue;
        }
        const QList<TreeNode::Ptr> leaves = group->children();
        for (qsizetype i = 0; i < leaves.size(); ++i) {
            if (i == kept)
                dropFromSelection(leaves[i]);
            else
                addToSelection(leaves[i]);
        }
        // One copy stays unticked, so the group counts as partly ticked. Both branches overwrite
        // whatever the user had ticked in the group before.
        dataOf(group)->selectNum = 2;
        setGroupCounter(dataOf(group), int(leaves.size()) - 1, int(leaves.size()));
    }
    afterCheckChange();
}

// Hard links share one inode, so a size counts only once, and not at all while an unticked copy in
// the same group still holds that inode. Example: A and B are one 10 MB file, C is a separate one.
// Ticking A alone gives 0, because B keeps the data; ticking A and B gives 10 MB.
quint64 SameFileDeleteViewController::ticksFreeBytes() const
{
    QSet<QPair<quint64, quint64>> counted; // files already counted or kept
    QSet<const TreeNode*> groupsSeen;
    for (const TreeNode::Ptr& leaf : m_allSelectNumArr) {
        const TreeNode::Ptr group = leaf->nodeParent();
        if (group && !groupsSeen.contains(group.get())) {
            groupsSeen.insert(group.get());
            for (const TreeNode::Ptr& other : group->children()) {
                const SimpleNodeData* d = dataOf(other);
                // Device and inode both 0 means that the identity isn't known. Such copies are
                // left out of the set, or they would all pass for the same file, and each is
                // counted with its full size.
                if (!d->selectNum && (d->device || d->inode))
                    counted.insert({d->device, d->inode});
            }
        }
    }
    quint64 bytes = 0;
    for (const TreeNode::Ptr& leaf : m_allSelectNumArr) {
        const SimpleNodeData* d = dataOf(leaf);
        if (d->device || d->inode) {
            if (counted.contains({d->device, d->inode}))
                continue;
            counted.insert({d->device, d->inode});
        }
        bytes += d->fileSize;
    }
    return bytes;
}

QString SameFileDeleteViewController::ticksFreeText() const
{
    if (m_allSelectNumArr.isEmpty())
        return QString();
    return QStringLiteral("选中的文件可释放 %1").arg(CommUti::convertVolSpace(ticksFreeBytes()));
}

// Makes one job per ticked copy, including those that can't be linked. These carry a refusal
// instead of a kept file, so they turn up in the final report and don't vanish silently. All jobs
// of a group get the same target, the first unticked copy in child order.
QList<SameFileDeleteViewController::LinkJob> SameFileDeleteViewController::linkJobs() const
{
    using exec::DuplicateLinker;
    QList<LinkJob> jobs;
    for (const TreeNode::Ptr& leaf : m_allSelectNumArr) {
        LinkJob job;
        job.copy = leaf;
        const TreeNode::Ptr group = leaf->nodeParent();
        if (group && DuplicateKeep::isBundleGroup(*dataOf(group))) {
            job.refusal.status = DuplicateLinker::Status::Refused;
            job.refusal.reason = DuplicateLinker::Reason::NotRegularFile;
        } else if (group) {
            // The copy the others are linked to: the group's first unticked one.
            for (const TreeNode::Ptr& other : group->children()) {
                if (!dataOf(other)->selectNum) {
                    job.kept = other;
                    break;
                }
            }
            // The whole group is ticked, so there is no file left to link to. The text in detail
            // is what the user gets to read as the reason.
            if (!job.kept) {
                job.refusal.status = DuplicateLinker::Status::Refused;
                job.refusal.detail = QStringLiteral("此组没有保留的副本");
            }
        }
        jobs.append(job);
    }
    return jobs;
}

void SameFileDeleteViewController::linkBtnClicked(exec::DuplicateLinker::Kind kind)
{
    if (m_allSelectNumArr.isEmpty() || m_removing)
        return;
    // The jobs are worked out before the question and handed unchanged to the worker, so what runs
    // is what the user agreed to.
    const QList<LinkJob> jobs = linkJobs();
    qsizetype linkable = 0;
    quint64 bytes = 0;
    for (const LinkJob& job : jobs) {
        if (job.kept) {
            ++linkable;
            bytes += dataOf(job.copy)->fileSize;
        }
    }
    const QString how = kind == exec::DuplicateLinker::Kind::Hard ? QStringLiteral("硬链接")
                                                                   : QStringLiteral("引用链接(reflink)");
    QString question = QStringLiteral("将%1个选中的副本（%2）替换为指向保留文件的%3？每个路径仍保留其内容。")
                           .arg(linkable)
                           .arg(CommUti::convertVolSpace(bytes), how);
    // With five copies ticked, two of them in bundle groups, the question speaks of three to
    // replace and adds that two can't be.
    if (linkable < jobs.size())
        question += QStringLiteral("\n另有%1个无法替换（应用程序包，或整组都已选中）。").arg(jobs.size() - linkable);
    if (!m_ask(question))
        return;
    // Linking shares m_removing with removal, so everything that is locked during a removal is
    // locked here too.
    setBusy(true);
    m_linkProblems.clear();
    m_delNodesArr.clear();
    m_freedLabel->hide();
    m_removeItem->show();
    m_linkWatcher.setFuture(QtConcurrent::run(longWorkPool(), [this, jobs, kind] { linkDupFiles(jobs, kind); }));
}

// Worker thread: reads the leaves it was given, changes nothing but through the UI thread.
void SameFileDeleteViewController::linkDupFiles(const QList<LinkJob>& jobs, exec::DuplicateLinker::Kind kind)
{
    // The root can't change while this runs, because searchFolder() refuses to start as long as
    // m_removing is set.
    const QByteArray location = m_searchedRoot;
    for (const LinkJob& job : jobs) {
        if (m_closing)
            return;
        // A job without a kept copy starts and ends with its refusal: no file is touched, and only
        // the report below sees it.
        exec::DuplicateLinker::Result result = job.refusal;
        if (job.kept)
            result = exec::DuplicateLinker::replace(location, DuplicateKeep::listed(*simpleData(job.kept)),
                                                    DuplicateKeep::listed(*simpleData(job.copy)), kind);
        // The blocking connection makes the worker wait until the UI thread has updated the tree,
        // so files and list advance together. It would deadlock if this method were called on the
        // UI thread itself.
        QMetaObject::invokeMethod(
            this,
            [this, job, result] {
                showWorkingOn(job.copy);
                if (result.done()) {
                    // The path is now the kept file (or shares its blocks): no longer a copy to list.
                    dropFromSelection(job.copy);
                    m_delNodesArr.append(job.copy);
                    m_freedBytes += result.freed;
                    refreshOutlineView(job.copy);
                } else {
                    m_linkProblems << QStringLiteral("%1：%2").arg(dataOf(job.copy)->name, reasonText(result));
                }
            },
            Qt::BlockingQueuedConnection);
    }
}

void SameFileDeleteViewController::showWorkingOn(const TreeNode::Ptr& leaf)
{
    const SimpleNodeData* d = dataOf(leaf);
    m_loadingFrame = m_loadingFrame % 12 + 1;
    m_loadingIcon->setPixmap(ImageLib::pixmap(QStringLiteral("loading_%1.png").arg(m_loadingFrame), {16, 16},
                                              m_loadingIcon->devicePixelRatioF()));
    m_loadingIcon->show();
    m_removeItem->setText(d->name);
    m_removeItem->setToolTip(d->name);
}

// Reports the outcome on the UI thread. Unlike after a removal, the copies that were not replaced
// keep their ticks, so the user can choose another way for them.
void SameFileDeleteViewController::linkFinished()
{
    for (const TreeNode::Ptr& leaf : std::as_const(m_delNodesArr))
        m_allSelectNumArr.removeAll(leaf);
    const QString summary = QStringLiteral("已将%1个副本替换为链接，释放%2磁盘空间。")
                                .arg(m_delNodesArr.size())
                                .arg(CommUti::convertVolSpace(m_freedBytes));
    m_freedLabel->setText(summary);
    m_freedLabel->show();
    m_delNodesArr.clear();
    // Reset here for the next run, since linkBtnClicked() clears the other results but not this
    // sum. The summary text has already been made from it.
    m_freedBytes = 0;
    m_removeItem->hide();
    m_loadingIcon->hide();
    setBusy(false);
    changeAllSelectCheckBoxState();
    m_model->refreshAll();
    QString report = summary;
    if (!m_linkProblems.isEmpty())
        report += QStringLiteral("\n%1个副本未替换，保持原样。").arg(m_linkProblems.size());
    m_reportLinks(report, m_linkProblems.join(QLatin1Char('\n')));
}

// Calls setRemoveButtonState() last, as that reads the new m_removing: while busy, the three
// buttons it handles go off, and afterwards they follow the ticks and the shown tree again.
void SameFileDeleteViewController::setBusy(bool busy)
{
    m_removing = busy;
    setSelectionEnabled(!busy);
    m_searchButton->setEnabled(!busy);
    m_folderButton->setEnabled(!busy);
    setRemoveButtonState();
}

QString SameFileDeleteViewController::reasonText(const exec::DuplicateLinker::Result& result)
{
    using R = exec::DuplicateLinker::Reason;
    // strerror() may reuse its buffer, so the text is copied into a QString at once. It is only
    // used for the two reasons that come with a system error.
    const QString system = QString::fromLocal8Bit(std::strerror(result.error));
    switch (result.reason) {
    case R::None:
        return result.detail;
    case R::NotBelow:
        return QStringLiteral("不在所搜索的文件夹中");
    case R::Unreachable:
        return QStringLiteral("只能经由链接或其他挂载点到达，未处理");
    case R::NotRegularFile:
        return QStringLiteral("不是普通文件（文件夹和应用程序包不能替换为链接）");
    case R::Changed:
        return QStringLiteral("搜索之后已被修改，未处理");
    case R::KeptChanged:
        return QStringLiteral("保留的文件在搜索之后已被修改或无法访问");
    case R::ContentDiffers:
        return QStringLiteral("内容已与保留的文件不同");
    case R::OtherFileSystem:
        return QStringLiteral("与保留的文件不在同一文件系统上");
    case R::OwnerOrModeDiffer:
        return QStringLiteral("所有者或权限与保留的文件不同（硬链接会改用保留文件的所有者和权限）");
    case R::NoReflink:
        return QStringLiteral("此文件系统不支持引用链接(reflink)，未复制：") + system;
    case R::SystemError:
        break;
    }
    // Reached for system errors: the system's text alone, or followed by the detail in brackets
    // when there is one.
    return result.detail.isEmpty() ? system : system + QStringLiteral("（") + result.detail + QStringLiteral("）");
}

/*
 * Lists applications, widgets and plug-ins, one segment at a time, and starts their removal. Each
 * segment has a full list and a list of ticked records; m_showListArr holds the rows on show. The
 * first scan walks the folders on a worker and queues its finds to the UI thread, where the lists
 * are changed; a refresh walks on the calling thread. After an edit to the shown list the model
 * has to be told, and changeSelectAllButtonState() then brings button, check box and count into
 * line. Uninstalling opens the related-files window, whose callback drops the records from the
 * lists.
 */
#include "tools/uninstall/UninstallViewController.h"

#include "base/WorkPool.h"
#include "common/CommUti.h"
#include "platform/Platform.h"
#include "platform/FreedMemory.h"
#include "tools/uninstall/AMRelatedFilesWindowController.h"
#include "tools/uninstall/RelatedAppFilesScanner.h"
#include "tools/uninstall/UninstallTableModel.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/AppStyle.h"
#include "widgets/ImageLib.h"
#include "widgets/ListKeys.h"
#include "widgets/ListTable.h"
#include "widgets/AfterFirstFrame.h"
#include "widgets/SelectAllButton.h"

#include <QButtonGroup>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

bool containsItem(const QList<AMAppItemPtr>& list, const AMAppItemPtr& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

bool removeItem(QList<AMAppItemPtr>& list, const AMAppItemPtr& item)
{
    const auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

UninstallViewController::UninstallViewController(QWidget* parent, bool scanAtLoad) : QObject(parent)
{
    buildView(parent);
    changeSelectAllButtonState();
    // The scan waits for the first frame, so the window appears before the folder work starts;
    // with scanAtLoad false no scan starts on its own.
    if (scanAtLoad)
        AfterFirstFrame::run(this, [this] { begimScanFile(); });
}

UninstallViewController::~UninstallViewController()
{
    // The flag comes before the waits: the scan tests it before each folder and a size job before
    // it starts, so the wait lasts for work already begun and not for the whole list. Waiting is
    // needed because the jobs use this object.
    m_stop = true;
    m_scan.waitForFinished();
    for (QFuture<void>& job : m_sizeJobs)
        job.waitForFinished();
    delete m_related;
}

void UninstallViewController::buildView(QWidget* parent)
{
    m_view = new QWidget(parent);
    m_view->setObjectName(QStringLiteral("UninstallViewController"));
    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(20, 16, 20, 16);

    auto* top = new QHBoxLayout;
    m_segments = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("应用程序"), QStringLiteral("小部件"), QStringLiteral("插件")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions[i], m_view);
        b->setObjectName(QStringLiteral("segment%1").arg(i));
        b->setCheckable(true);
        b->setChecked(i == 0);
        AppStyle::setButtonLook(b, ButtonLook::AccentSegment);
        // The button id is the segment number that full(), selection() and m_searchPaths go by.
        m_segments->addButton(b, i);
        top->addWidget(b);
    }
    top->setSpacing(0);
    top->addStretch(1);
    m_search = new QLineEdit(m_view);
    m_search->setObjectName(QStringLiteral("searchField"));
    m_search->setPlaceholderText(QStringLiteral("搜索"));
    m_search->setClearButtonEnabled(true);
    m_search->setFixedWidth(200);
    top->addWidget(m_search);
    top->addSpacing(8);
    m_refresh = new QPushButton(m_view);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setFlat(true);
    m_refresh->setFixedSize(26, 26);
    m_refresh->setIconSize(QSize(22, 22));
    m_refresh->setIcon(ImageLib::icon(QStringLiteral("btn_refresh")));
    AppStyle::setButtonLook(m_refresh, ButtonLook::Bare);
    top->addWidget(m_refresh);
    layout->addLayout(top);

    // The model keeps a pointer to m_showListArr, so the list may be reassigned, but each change
    // has to be announced through the model.
    m_model = new UninstallTableModel(&m_showListArr, this);
    m_model->setTickedTest(
        [this](const AMAppItemPtr& item) { return containsItem(selection(m_appsType), item); });
    m_model->setSizeRequest([this](const AMAppItemPtr& item) { requestSize(item); });
    m_table = new QTableView(m_view);
    m_table->setObjectName(QStringLiteral("appTable"));
    m_table->setModel(m_model);
    ListKeys* keys = setUpListTable(m_table, 46, UninstallTableModel::CheckBox);
    m_table->setIconSize(QSize(32, 32));
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    QHeaderView* header = m_table->horizontalHeader();
    header->setFixedHeight(26);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(UninstallTableModel::AppName, QHeaderView::Stretch);
    header->resizeSection(UninstallTableModel::CheckBox, 30);
    header->resizeSection(UninstallTableModel::Version, 90);
    header->resizeSection(UninstallTableModel::Size, 90);
    header->resizeSection(UninstallTableModel::System, 50);
    header->resizeSection(UninstallTableModel::BundleID, 170);
    header->resizeSection(UninstallTableModel::Uninstall, 76);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_selectAll = new SelectAllButton(header);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    placeSelectAll(m_selectAll, m_table, UninstallTableModel::CheckBox);
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    m_countLabel = new QLabel(m_view);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    AppAppearance::setSheet(m_countLabel, QStringLiteral("color: {secondary};"));
    m_countLabel->setTextFormat(Qt::RichText);
    bottom->addWidget(m_countLabel);
    bottom->addStretch(1);
    m_uninstallButton = AppButtons::primary(QStringLiteral("卸载"), m_view);
    m_uninstallButton->setObjectName(QStringLiteral("uninstallButton"));
    m_uninstallButton->setEnabled(false);
    keys->setRemoveButton(m_uninstallButton); // it lists what goes and asks first
    bottom->addWidget(m_uninstallButton);
    layout->addLayout(bottom);

    connect(m_segments, &QButtonGroup::idClicked, this, &UninstallViewController::segmentClickAction);
    // textEdited fires for the user's typing and not for clear() called in code, so
    // segmentClickAction() can empty the field without running the filter.
    connect(m_search, &QLineEdit::textEdited, this, &UninstallViewController::controlTextDidChange);
    connect(m_refresh, &QPushButton::clicked, this, &UninstallViewController::refButtonAction);
    connect(header, &QHeaderView::sectionClicked, this,
            &UninstallViewController::tableViewDidClickTableColumn);
    connect(m_selectAll, &SelectAllButton::clicked, this, &UninstallViewController::selectAllButtonAction);
    connect(m_uninstallButton, &QPushButton::clicked, this,
            &UninstallViewController::uninstallAppButtonAction);
    connect(m_table, &QTableView::clicked, this, &UninstallViewController::tableClicked);
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { m_selectRow = current.isValid() ? current.row() : -1; });
}

QList<AMAppItemPtr>& UninstallViewController::full(int segment)
{
    // Numbers other than 1 and 2 fall through to the applications list; selection() maps the same
    // way, so the two stay paired.
    return segment == 1 ? m_widgetsArr : segment == 2 ? m_pluginsArr : m_allApplications;
}

QList<AMAppItemPtr>& UninstallViewController::selection(int segment)
{
    return segment == 1 ? m_uninsatllWidgtsArr : segment == 2 ? m_uninsatllPlugetsArr : m_uninsatllAppArr;
}

const QList<AMAppItemPtr>& UninstallViewController::fullList(int segment) const
{
    return const_cast<UninstallViewController*>(this)->full(segment);
}

const QList<AMAppItemPtr>& UninstallViewController::selectionList(int segment) const
{
    return const_cast<UninstallViewController*>(this)->selection(segment);
}

QString UninstallViewController::nameHeaderTitle() const
{
    return m_model->nameHeader();
}

void UninstallViewController::setControlsEnabled(bool enabled)
{
    for (QAbstractButton* b : m_segments->buttons())
        b->setEnabled(enabled);
    m_refresh->setEnabled(enabled);
}

void UninstallViewController::begimScanFile()
{
    platform::AppInventory& inventory = platform::current().appInventory();
    for (int s = 0; s < 3; ++s)
        m_searchPaths[s] = inventory.segmentPaths(s);
    getApplications();
}

void UninstallViewController::getApplications()
{
    setControlsEnabled(false);
    m_allApplications.clear();
    // Set before the worker starts, so clicks that test it are already ignored while the job waits
    // for a thread.
    m_isScan = true;
    const QStringList paths[3] = {m_searchPaths[0], m_searchPaths[1], m_searchPaths[2]};
    m_scan = QtConcurrent::run(longWorkPool(), [this, paths] {
        // Records cross to the UI thread in order, the first at once, then in batches of at most
        // about 10 ms of walking: the list fills as the walk goes without a hand-over per row.
        QList<AMAppItemPtr> batch;
        // One number serves the whole batch, which is right because handOver() empties it before
        // the walk moves to another segment.
        int batchSegment = 0;
        bool handedOver = false;
        QElapsedTimer sinceHandOver;
        sinceHandOver.start();
        auto handOver = [&] {
            if (batch.isEmpty())
                return;
            QMetaObject::invokeMethod(
                this, [this, segment = batchSegment, items = batch] { recordsFound(segment, items); },
                Qt::QueuedConnection);
            batch.clear();
            handedOver = true;
            sinceHandOver.restart();
        };
        for (int segment = 0; segment < 3; ++segment) {
            platform::WalkState state;
            for (const QString& folder : paths[segment]) {
                if (m_stop)
                    break;
                // Finds from the folder before are queued ahead of the clearing below, and queued
                // calls reach this object in the order they were posted.
                handOver();
                QMetaObject::invokeMethod(
                    this, [this, segment] { selection(segment).clear(); }, Qt::QueuedConnection);
                RelatedAppFilesScanner::walkFolder(segment, folder, state, [&](const AMAppItemPtr& item) {
                    batch << item;
                    batchSegment = segment;
                    // A record found 4 ms after the last hand-over stays in the batch; one found
                    // at 12 ms goes out together with those waiting. The time is looked at only
                    // when a record turns up.
                    if (!handedOver || sinceHandOver.elapsed() >= 10)
                        handOver();
                });
            }
            // Sends what the 10 ms test held back; without it the last finds of a segment would be
            // lost or, carried over, filed under the next one.
            handOver();
        }
        m_isScan = false;
        // Queued after the last batch, so scanEnded() counts a complete list, although m_isScan is
        // already false by then.
        QMetaObject::invokeMethod(
            this, [this] { scanEnded(); }, Qt::QueuedConnection);
        platform::returnFreedMemorySoon(); // the walk's buffers
    });
}

void UninstallViewController::recordsFound(int segment, const QList<AMAppItemPtr>& items)
{
    if (segment != 0) {
        full(segment) += items;
        return;
    }
    bool shown = false;
    // applicationFound() stands first in the || because it adds the record: with shown in front,
    // the records after the first shown one would be skipped.
    for (const AMAppItemPtr& item : items)
        shown = applicationFound(item) || shown;
    // One call is enough for a batch, since rowAppended() inserts from the count last shown up to
    // the end of the list.
    if (shown)
        m_model->rowAppended();
}

// Adds one find and returns true when it also became a row, in which case the caller has to tell
// the model. System applications are dropped from both lists.
bool UninstallViewController::applicationFound(const AMAppItemPtr& item)
{
    if (item->isSystemApp)
        return false;
    m_allApplications.append(item);
    if (m_appsType != 0)
        return false;
    m_showListArr.append(item);
    return true;
}

void UninstallViewController::scanEnded()
{
    changeSelectAllButtonState();
    setControlsEnabled(true);
    m_model->setNameHeader(QStringLiteral("   应用程序（总数：%1项）").arg(m_allApplications.size()));
    emit scanFinished();
}

void UninstallViewController::applicationsInPath(const QString& folder)
{
    // A state of its own means that finds in other folders do not hide any here. The walk runs on
    // the calling thread and adds to the list without clearing it.
    platform::WalkState state;
    RelatedAppFilesScanner::walkFolder(0, folder, state, [this](const AMAppItemPtr& item) {
        if (applicationFound(item))
            m_model->rowAppended();
    });
}

void UninstallViewController::widgetsInPath(const QString& folder)
{
    platform::WalkState state;
    RelatedAppFilesScanner::walkFolder(1, folder, state,
                                       [this](const AMAppItemPtr& item) { m_widgetsArr.append(item); });
}

void UninstallViewController::pluginsInPath(const QString& folder)
{
    platform::WalkState state;
    RelatedAppFilesScanner::walkFolder(2, folder, state,
                                       [this](const AMAppItemPtr& item) { m_pluginsArr.append(item); });
}

void UninstallViewController::refButtonAction()
{
    if (m_isScan)
        return;
    m_showListArr.clear();
    m_model->reload();
    const int segment = m_appsType;
    selection(segment).clear();
    full(segment).clear();
    if (segment == 0) {
        // One scan state for all folders: a desktop-file id found earlier hides later ones.
        platform::WalkState state;
        for (const QString& folder : m_searchPaths[0])
            RelatedAppFilesScanner::walkFolder(0, folder, state, [this](const AMAppItemPtr& item) {
                if (applicationFound(item))
                    m_model->rowAppended();
            });
    } else {
        platform::WalkState state;
        for (const QString& folder : m_searchPaths[segment])
            RelatedAppFilesScanner::walkFolder(
                segment, folder, state,
                [this, segment](const AMAppItemPtr& item) { full(segment).append(item); });
        // The shown list was emptied above, so this fills it with the segment's records, which
        // appear in one reset rather than row by row as applications do.
        m_showListArr += full(segment);
        m_model->reload();
    }
    changeSelectAllButtonState();
}

void UninstallViewController::segmentClickAction(int segment)
{
    if (segment < 0 || segment > 2)
        return;
    if (!m_search->text().isEmpty()) {
        m_search->clear();
        m_search->setFocus();
    }
    m_view->setFocus(); // ends any edit
    m_appsType = segment;
    if (QAbstractButton* b = m_segments->button(segment))
        b->setChecked(true);
    // This is a separate list: sorting or filtering the shown rows leaves the full list in the
    // order of the walk.
    m_showListArr = full(segment);
    m_model->setNameHeader(segment == 0
                               ? QStringLiteral("   应用程序（总数：%1 项）").arg(m_showListArr.size())
                               : QStringLiteral("   项目（总计：%1 项目）").arg(m_showListArr.size()));
    m_model->reload();
    changeSelectAllButtonState();
}

void UninstallViewController::controlTextDidChange(const QString& text)
{
    const QString needle = text.toLower();
    m_showListArr.clear();
    // Each edit filters the full list again, not the rows left by the last one, so deleting a
    // letter brings rows back. Only the name is matched, without regard to case.
    for (const AMAppItemPtr& item : full(m_appsType)) {
        if (needle.isEmpty() || item->name.toLower().contains(needle))
            m_showListArr.append(item);
    }
    m_model->setNameHeader(m_appsType == 0
                               ? QStringLiteral("   应用程序（总数：%1 项）").arg(m_showListArr.size())
                               : QStringLiteral("   项目（总计：%1 项）").arg(m_showListArr.size()));
    m_model->reload();
    changeSelectAllButtonState();
}

void UninstallViewController::tableViewDidClickTableColumn(int column)
{
    if (m_isScan || (column != UninstallTableModel::Size && column != UninstallTableModel::AppName))
        return;
    // One direction flag serves both columns and flips after each sort: a name sort going up is
    // followed by a size sort going down.
    const bool ascending = m_isSort;
    auto less = [column](const AMAppItemPtr& a, const AMAppItemPtr& b) {
        // Sizes are texts and are compared as converted values; as plain text "10" would come
        // before "9".
        if (column == UninstallTableModel::Size)
            return CommUti::volSpaceFromString(a->size) < CommUti::volSpaceFromString(b->size);
        return QString::compare(a->name, b->name, Qt::CaseSensitive) < 0;
    };
    // Descending swaps the arguments rather than negating the result, because equal records must
    // compare false both ways; the stable sort then keeps their order.
    std::stable_sort(
        m_showListArr.begin(), m_showListArr.end(),
        [&](const AMAppItemPtr& a, const AMAppItemPtr& b) { return ascending ? less(a, b) : less(b, a); });
    QHeaderView* header = m_table->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_sortColumn = column;
    m_isSort = !m_isSort;
    m_model->reload();
}

void UninstallViewController::tableClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Needed beside currentRowChanged, which stays silent when the click lands on the row that is
    // already current.
    m_selectRow = index.row();
    if (index.column() == UninstallTableModel::CheckBox)
        clickButtonAction(index.row());
    else if (index.column() == UninstallTableModel::Uninstall)
        oneAppRemove(index.row());
}

void UninstallViewController::clickButtonAction(int row)
{
    if (m_isScan || row < 0 || row >= m_showListArr.size())
        return;
    m_selectRow = row;
    const AMAppItemPtr item = m_showListArr.at(row);
    QList<AMAppItemPtr>& ticked = selection(m_appsType);
    // removeItem() doubles as the test: it returns false when the record was not ticked, and then
    // it is added.
    if (!removeItem(ticked, item))
        ticked.append(item);
    m_model->rowChanged(row);
    changeSelectAllButtonState();
}

void UninstallViewController::selectAllButtonAction()
{
    QList<AMAppItemPtr>& ticked = selection(m_appsType);
    if (ticked.size() != m_showListArr.size())
        ticked = m_showListArr;
    else
        ticked.clear();
    m_model->reload();
    changeSelectAllButtonState();
}

TriStateSelection::State UninstallViewController::selectAllState() const
{
    const qsizetype s = selectionList(m_appsType).size(), n = m_showListArr.size();
    // Tested first so that an empty list, 0 of 0, gives None and not All. After that 2 of 5 gives
    // Some and 5 of 5 gives All.
    if (s == 0)
        return TriStateSelection::State::None;
    return s < n ? TriStateSelection::State::Some : TriStateSelection::State::All;
}

QString UninstallViewController::countText() const
{
    const qsizetype s = selectionList(m_appsType).size();
    if (s > 0)
        return QStringLiteral("已选择：%1/%2项").arg(s).arg(m_showListArr.size());
    return QStringLiteral("总共: %1项").arg(m_showListArr.size());
}

void UninstallViewController::changeSelectAllButtonState()
{
    const qsizetype s = selectionList(m_appsType).size();
    m_uninstallButton->setEnabled(s > 0);
    m_selectAll->setState(selectAllState());
    if (s > 0) {
        QString family = CommUti::getBoldFontName();
        if (family.isEmpty())
            family = m_countLabel->font().family();
        m_countLabel->setText(
            QStringLiteral(
                "已选择：<span style=\"font-family:'%1'; font-size:14px; font-weight:bold;\">%2</span>/%3项")
                .arg(family.toHtmlEscaped())
                .arg(s)
                .arg(m_showListArr.size()));
    } else {
        m_countLabel->setText(countText().toHtmlEscaped());
    }
}

void UninstallViewController::requestSize(const AMAppItemPtr& item)
{
    // Set here on the UI thread, before the job exists, so that a repaint in the meantime does not
    // ask for the same size again.
    item->bIsGetSize = true;
    // Finished jobs are dropped so the list does not grow with each size asked for; the destructor
    // waits for the rest.
    m_sizeJobs.removeIf([](const QFuture<void>& f) { return f.isFinished(); });
    m_sizeJobs << QtConcurrent::run(longWorkPool(), [this, item] {
        if (m_stop)
            return;
        // Measured on the worker; the record's text is written by the queued call below, on the UI
        // thread that draws it. The captured pointer keeps the record alive even if the lists let
        // go of it.
        const QString text = RelatedAppFilesScanner::sizeTextOf(*item);
        QMetaObject::invokeMethod(
            this,
            [this, item, text] {
                item->size = text;
                // Looked up when the answer arrives, because sorting, a search or another segment
                // may have moved the row or taken it away; the record keeps its size either way.
                const qsizetype row = m_showListArr.indexOf(item);
                if (row >= 0)
                    m_model->rowChanged(int(row));
                emit sizeFilled(item);
            },
            Qt::QueuedConnection);
    });
}

void UninstallViewController::uninstallAppButtonAction()
{
    if (m_isScan || selection(m_appsType).isEmpty())
        return;
    m_isUninsatllOne = false;
    openRelatedFiles(selection(m_appsType));
}

void UninstallViewController::oneAppRemove(int row)
{
    if (m_isScan || row < 0 || row >= m_showListArr.size())
        return;
    m_selectRow = row;
    m_isUninsatllOne = true;
    m_model->setUninstallPressed(m_showListArr.at(row));
    openRelatedFiles({m_showListArr.at(row)});
}

void UninstallViewController::openRelatedFiles(const QList<AMAppItemPtr>& bundles)
{
    QList<QList<AMAppItemPtr>> groups;
    for (const AMAppItemPtr& bundle : bundles)
        groups << RelatedAppFilesScanner::relatedFilesToApplication(bundle);
    // The window is not deleted in its own callback but here, before the next one opens, or in the
    // destructor.
    delete m_related;
    m_related = new AMRelatedFilesWindowController(m_view);
    m_related->setDelegate([this] { completeCleanRelatedFiles(); });
    m_related->setAllRelaltedFiles(groups);
    m_related->open();
}

void UninstallViewController::completeCleanRelatedFiles()
{
    const int segment = m_appsType;
    if (m_isUninsatllOne) {
        // The record is found again by its row, so the shown list must keep its order while the
        // window is open. Ticks on other records stay.
        if (m_selectRow >= 0 && m_selectRow < m_showListArr.size()) {
            const AMAppItemPtr item = m_showListArr.at(m_selectRow);
            removeItem(full(segment), item);
            removeItem(selection(segment), item);
        }
    } else {
        // The loop reads the ticked list while erasing from the full one; the ticks are cleared
        // afterwards, since clearing them inside would break the iteration.
        for (const AMAppItemPtr& item : selection(segment))
            removeItem(full(segment), item);
        selection(segment).clear();
    }
    m_showListArr = full(segment);
    changeSelectAllButtonState();
    m_model->reload();
}

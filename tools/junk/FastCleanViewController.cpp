/*
 * Drives the junk cleaner from scan to results to clean on the UI thread, with the slow work in
 * pool jobs that hand back through queued calls on this object. The scan job's result becomes
 * m_allTypeArr; addDetailView builds a row per category from it, and the item list edits the
 * selectState of those same nodes. Totals and the clean button are worked out afresh from the
 * nodes, with bytes parsed out of the size texts. Rows and nodes are paired by index, so the two
 * lists must change together. m_scanning and m_isCanClick turn away a second scan or clean while
 * one is running.
 */
#include "tools/junk/FastCleanViewController.h"

#include "base/Log.h"
#include "base/TriStateSelection.h"
#include "base/WorkPool.h"
#include "common/CommUti.h"
#include "common/RemovalSummary.h"
#include "exec/FastCleanFileNode.h"
#include "platform/Platform.h"
#include "platform/FreedMemory.h"
#include "tools/junk/FastCleanItemModel.h"
#include "tools/junk/FastCleanScanFile.h"
#include "tools/junk/FullDiskAccessViewController.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/AppStyle.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageButton.h"
#include "widgets/ListTable.h"
#include "widgets/LoadingView.h"
#include "widgets/SelectAllButton.h"
#include "widgets/SizeMeasureSwitch.h"
#include "widgets/StartPage.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Upper bound for the rows of addDetailView. getProgress builds on the same number with its step
// of 20 and its last index 4, so a sixth category needs a change there too.
constexpr int kCategoryCount = 5;
// Position of the trash in the scan's category order. removeSelected goes by this index alone when
// it decides whether to empty the trash, so a reordered category table must be followed here.
constexpr int kTrashCategory = 3;
// Compared as text with a category's size: a match greys the row, hides its detail button and bars
// selecting the category as a whole. It must be spelled exactly as the size formatter writes a
// zero, or empty categories stop being recognised.
const QString kEmptySize = QStringLiteral("0.00 KB");

QPushButton* plainButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(96, 30);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(pixelFont(CommUti::getRegularFontName(), 13));
    AppStyle::setButtonLook(b, ButtonLook::Pill);
    return b;
}

// Bytes are read back from the displayed text, so they are as coarse as its rounding and follow
// the measure it was last written in. A sum of items can therefore differ a little from the true
// byte count.
qint64 parsedSize(const TCTreeNodePtr& node)
{
    return qint64(CommUti::volSpaceFromString(node->size));
}

// The selected items of a category and the sum of their parsed sizes.
struct Selection {
    qsizetype selected = 0;
    qint64 bytes = 0;
};

// Counts afresh on each call, so there is no stored count to keep in step when selectState
// changes. Direct children alone are looked at, and a state other than 1 counts as not selected.
Selection selectionOf(const TCTreeNodePtr& category)
{
    Selection s;
    for (const TCTreeNodePtr& item : category->detailChildren) {
        if (item->selectState == 1) {
            ++s.selected;
            s.bytes += parsedSize(item);
        }
    }
    return s;
}

// Asks for selected items and not for bytes, so a selected item whose text reads as zero still
// counts.
bool anySelected(const QList<TCTreeNodePtr>& categories)
{
    for (const TCTreeNodePtr& c : categories)
        if (selectionOf(c).selected > 0)
            return true;
    return false;
}

// A template for AppAppearance::setToneText: the size in green text.
QString sizeHeader(const QString& format, const QString& size, const QString& family, int pixelSize)
{
    // The format must contain %@, since both cuts below are made at its position. In "%@垃圾被将被清理"
    // it is found at 0: nothing goes before the size, and mid(2) gives the words after it.
    const qsizetype at = format.indexOf(QLatin1String("%@"));
    const QString sizePart =
        QStringLiteral("<span style=\"color:{accent-text}; font-family:'%1'; font-size:%2px;\">%3</span>")
            .arg(family.toHtmlEscaped())
            .arg(pixelSize)
            .arg(size.toHtmlEscaped());
    // The words are escaped piece by piece so that the span keeps its markup. Passing the three
    // strings to one arg call replaces the markers in a single pass, so a percent sign inside a
    // piece is not taken for a marker.
    return QStringLiteral("%1%2%3").arg(format.left(at).toHtmlEscaped(), sizePart,
                                        format.mid(at + 2).toHtmlEscaped());
}

} // namespace

// The widget passed in becomes the parent of the view, not of this object. Deleting that widget
// takes the views with it but leaves the controller to its own owner.
FastCleanViewController::FastCleanViewController(QWidget* parent) : QObject(nullptr)
{
    buildViews(parent);
    m_pathTimer.setInterval(16); // one screen frame
    connect(&m_pathTimer, &QTimer::timeout, this, &FastCleanViewController::showPendingPath);
}

// The stop flag goes first, so that a running scan ends at its next category boundary. A clean has
// no such flag: the wait lasts until each selected item has been tried. Calls still queued for
// this object are dropped by Qt when it is destroyed.
FastCleanViewController::~FastCleanViewController()
{
    // Work still running refers to this controller's nodes and the platform: let it end first.
    FastCleanScanFile::shareInstall().setBeStop(true);
    m_scanJob.waitForFinished();
    m_cleanJob.waitForFinished();
    m_trashJob.waitForFinished();
}

// ---- views ----

void FastCleanViewController::buildViews(QWidget* parent)
{
    m_view = new QWidget(parent);
    m_view->setObjectName(QStringLiteral("FastCleanViewController"));
    m_view->setAutoFillBackground(true); // the palette's window colour, light or dark

    // Stays hidden: it serves as the source of the font family for the size in both result
    // headers.
    normalLable = new QLabel(m_view);
    normalLable->setFont(pixelFont(CommUti::getRegularFontName(), 14));
    normalLable->hide();

    auto* layout = new QVBoxLayout(m_view);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The three pages share one layout and take turns through show and hide; a hidden page takes
    // no room. All three must be built before a header is written, because the header on the
    // second page borrows the font of selectFileLabel on the third.
    layout->addWidget(mainView = buildHome());
    layout->addWidget(detailView = buildDetail());
    layout->addWidget(subDetailView = buildSubDetail());
    detailView->hide();
    subDetailView->hide();
}

QWidget* FastCleanViewController::buildHome()
{
    auto* home = new StartPage(
        {QStringLiteral("垃圾清理"),
         QStringLiteral("清理系统垃圾、应用缓存、邮件附件、废纸篓和开发工具的垃圾文件，释放磁盘空间。"),
         QStringLiteral("icon_junk_cleaner"), QString(), QStringLiteral("扫描")},
        m_view);
    scanBut = home->primaryButton();
    connect(scanBut, &QPushButton::clicked, this, &FastCleanViewController::beginScanFile);

    scanView = new QWidget(home);
    auto* s = new QVBoxLayout(scanView);
    s->setContentsMargins(60, 0, 60, 0);
    s->setSpacing(12);
    progressView = new QProgressBar(scanView);
    progressView->setRange(0, 100);
    progressView->setValue(0);
    progressView->setTextVisible(false);
    progressView->setFixedHeight(8);
    AppAppearance::setSheet(
        progressView,
        QStringLiteral("QProgressBar { background: {track}; border: none; border-radius: 4px; }"
                       "QProgressBar::chunk { background: {accent-fill}; border-radius: 4px; }"));
    s->addWidget(progressView);
    pathLabel = new QLabel(scanView);
    pathLabel->setFont(pixelFont(CommUti::getLightFontName(), 12));
    AppAppearance::setTextTone(pathLabel, AppAppearance::Tone::Quiet);
    pathLabel->setAlignment(Qt::AlignCenter);
    // The fixed width is also what showPendingPath shortens the text to, so a long path cannot
    // widen the page.
    pathLabel->setFixedWidth(520);
    s->addWidget(pathLabel, 0, Qt::AlignHCenter);
    stopButton = plainButton(QStringLiteral("停止扫描"), scanView);
    s->addWidget(stopButton, 0, Qt::AlignHCenter);
    connect(stopButton, &QPushButton::clicked, this, &FastCleanViewController::stopButtonAction);
    // The button and the progress keep their room either way: the page does not move.
    for (QWidget* w : {static_cast<QWidget*>(scanBut), scanView}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    scanView->hide();
    home->addBelow(scanView);
    return home;
}

// Shared by the results page and the item list, which pass the slot to run. The controller is the
// receiver, so Qt drops the connection when either the button or the controller goes.
QPushButton* FastCleanViewController::backButton(QWidget* parent, void (FastCleanViewController::*action)())
{
    QPushButton* button = AppButtons::back(parent);
    connect(button, &QAbstractButton::clicked, this, action);
    return button;
}

QWidget* FastCleanViewController::buildDetail()
{
    auto* detail = new QWidget(m_view);
    auto* v = new QVBoxLayout(detail);
    v->setContentsMargins(0, 12, 0, 20);
    v->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(16, 0, 16, 0);
    backHomeButton = backButton(detail, &FastCleanViewController::backHomeButtonAction);
    top->addWidget(backHomeButton, 0, Qt::AlignTop);
    auto* headers = new QVBoxLayout;
    headers->setSpacing(4);
    totalSizeLabel = new QLabel(detail);
    AppAppearance::setTextTone(totalSizeLabel, AppAppearance::Tone::Text);
    // sizeHeader produces HTML with a coloured span, so the format is set outright and not left to
    // Qt's detection.
    totalSizeLabel->setTextFormat(Qt::RichText);
    totalSizeLabel->setAlignment(Qt::AlignCenter);
    totalSizeLabel->setMinimumHeight(32);
    headers->addWidget(totalSizeLabel);
    completedLabel = new QLabel(QStringLiteral("清理完成"), detail);
    completedLabel->setFont(pixelFont(CommUti::getRegularFontName(), 13));
    AppAppearance::setTextTone(completedLabel, AppAppearance::Tone::AccentText);
    completedLabel->setAlignment(Qt::AlignCenter);
    completedLabel->hide();
    // In the completed line's place while the clean runs; the rows below stay where they are.
    cleanProgressLabel = new QLabel(detail);
    cleanProgressLabel->setObjectName(QStringLiteral("cleanProgressLabel"));
    cleanProgressLabel->setFont(completedLabel->font());
    AppAppearance::setTextTone(cleanProgressLabel, AppAppearance::Tone::Text);
    cleanProgressLabel->setAlignment(Qt::AlignCenter);
    cleanProgressLabel->hide();
    headers->addWidget(onePlace(detail, {completedLabel, cleanProgressLabel}));
    top->addLayout(headers, 1);
    top->addSpacing(backHomeButton->sizeHint().width()); // balances the back button: the header stays centred
    v->addLayout(top);
    auto* measureRow = new QHBoxLayout;
    measureRow->setContentsMargins(16, 0, 16, 0);
    measureRow->addStretch(1);
    measureSwitch = new SizeMeasureSwitch(QStringLiteral("Junk/SizeMeasure"), detail);
    connect(measureSwitch, &SizeMeasureSwitch::measureChanged, this, &FastCleanViewController::showMeasure);
    measureRow->addWidget(measureSwitch);
    v->addLayout(measureRow);
    v->addSpacing(4);

    auto* rows = new QWidget(detail);
    // addDetailView looks this widget up by its object name to put the category rows in. A renamed
    // widget must be renamed there as well, or the lookup gives null.
    rows->setObjectName(QStringLiteral("rows"));
    auto* r = new QVBoxLayout(rows);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    v->addWidget(rows);
    v->addStretch(1);

    cleanBut = AppButtons::primary(QStringLiteral("清理"), detail);
    // Off until updateCleanButton finds a selected item.
    cleanBut->setEnabled(false);
    connect(cleanBut, &QPushButton::clicked, this, &FastCleanViewController::beginCleanFile);
    v->addWidget(cleanBut, 0, Qt::AlignHCenter);
    return detail;
}

QWidget* FastCleanViewController::buildSubDetail()
{
    auto* sub = new QWidget(m_view);
    auto* v = new QVBoxLayout(sub);
    v->setContentsMargins(16, 12, 16, 16);
    v->setSpacing(10);

    auto* top = new QHBoxLayout;
    backToDetailButton = backButton(sub, &FastCleanViewController::backToDetailButtonAction);
    top->addWidget(backToDetailButton);
    top->addSpacing(8);
    subDetailTitleLabel = new QLabel(sub);
    subDetailTitleLabel->setFont(pixelFont(CommUti::getBoldFontName(), 16));
    AppAppearance::setTextTone(subDetailTitleLabel, AppAppearance::Tone::Text);
    top->addWidget(subDetailTitleLabel);
    top->addStretch(1);
    selectFileLabel = new QLabel(sub);
    selectFileLabel->setFont(pixelFont(CommUti::getRegularFontName(), 14));
    AppAppearance::setTextTone(selectFileLabel, AppAppearance::Tone::Text);
    top->addWidget(selectFileLabel);
    v->addLayout(top);

    // Column titles, with the select-all box over the check-box column.
    auto* header = new QWidget(sub);
    header->setFixedHeight(30);
    AppAppearance::setBackgroundTone(header, AppAppearance::Tone::Panel);
    auto* h = new QHBoxLayout(header);
    // The box sits over the rows' boxes: centred in the 40-px check column, inside the list's frame.
    h->setContentsMargins(1 + (40 - SelectAllButton::kSize.width()) / 2, 0, 4, 0);
    selectAllButton = new SelectAllButton(header);
    // A starting look that gives way to the real state when setAllSelectBut runs on opening a
    // category.
    selectAllButton->setState(TriStateSelection::State::All);
    connect(selectAllButton, &QAbstractButton::clicked, this,
            &FastCleanViewController::setAllSelectOrNoSelect);
    h->addWidget(selectAllButton);
    h->addSpacing(20);
    auto* nameTitle = new QLabel(QStringLiteral("名称"), header);
    auto* sizeTitle = new QLabel(QStringLiteral("大小"), header);
    for (QLabel* l : {nameTitle, sizeTitle}) {
        l->setFont(pixelFont(CommUti::getRegularFontName(), 12));
        AppAppearance::setTextTone(l, AppAppearance::Tone::Secondary);
    }
    h->addWidget(nameTitle, 1);
    h->addWidget(sizeTitle);
    v->addWidget(header);

    subDetailModel = new FastCleanItemModel(this);
    subDetailTableView = new QTableView(sub);
    subDetailTableView->setModel(subDetailModel);
    // Cleaning asks nothing first, so Delete is not bound to it.
    setUpListTable(subDetailTableView, 32, FastCleanItemModel::CheckBox);
    subDetailTableView->horizontalHeader()->hide();
    subDetailTableView->setIconSize(QSize(16, 16));
    subDetailTableView->setTextElideMode(Qt::ElideMiddle);
    subDetailTableView->setFont(pixelFont(CommUti::getRegularFontName(), 13));
    subDetailTableView->horizontalHeader()->setSectionResizeMode(FastCleanItemModel::CheckBox,
                                                                 QHeaderView::Fixed);
    // The 40 is repeated in the left margin of the title row above, which stands in for the hidden
    // table header. Change both together, or the select-all box no longer sits over the rows'
    // boxes.
    subDetailTableView->horizontalHeader()->resizeSection(FastCleanItemModel::CheckBox, 40);
    subDetailTableView->horizontalHeader()->setSectionResizeMode(FastCleanItemModel::Name,
                                                                 QHeaderView::Stretch);
    subDetailTableView->horizontalHeader()->setSectionResizeMode(FastCleanItemModel::Size,
                                                                 QHeaderView::Fixed);
    subDetailTableView->horizontalHeader()->resizeSection(FastCleanItemModel::Size, 110);
    // Just the row number is passed on, so a click on the name or the size toggles the item as
    // well as one on its box.
    connect(subDetailTableView, &QTableView::clicked, this,
            [this](const QModelIndex& index) { clickButtonAction(index.row()); });
    v->addWidget(subDetailTableView, 1);
    return sub;
}

// ---- scan ----

int FastCleanViewController::getAuthorizationStatus()
{
    return platform::current().junkCleanup().fullDiskAccessStatus();
}

void FastCleanViewController::runAccessWindow()
{
    FullDiskAccessViewController window(m_view->window());
    // Sent before exec(), which runs its own event loop and does not return until the window is
    // closed.
    emit accessWindowShown();
    window.exec();
    QApplication::setActiveWindow(m_view->window());
}

void FastCleanViewController::beginScanFile()
{
    // Busy until the results are on screen. The job's own state will not do: it still runs for a
    // moment after handing its results over, and a scan started again at once would be dropped.
    if (m_scanning)
        return;
    // Set before the access window can run: its event loop keeps delivering calls, and a second
    // beginScanFile arriving then must already find the flag up.
    m_scanning = true;
    m_scanJob.waitForFinished(); // the previous job has handed over: at most its last instructions
    if (getAuthorizationStatus() != platform::JunkCleanup::Granted && CommUti::getSystemVersion() > 1013)
        runAccessWindow(); // it only explains: the scan starts whatever the user did

    scanBut->hide();
    scanView->show();
    progressView->setValue(0);
    pathLabel->clear();
    m_pendingPath.clear();
    // Rows and nodes are dropped together because they are paired by index; deleting a row also
    // takes it out of its layout. The selected node and the model's category are let go too, so
    // the item list does not keep showing the previous results.
    m_allTypeArr.clear();
    qDeleteAll(m_allListViewArr);
    m_allListViewArr.clear();
    m_selectTreeNode.reset();
    subDetailModel->setCategory(nullptr);
    m_pathTimer.start();

    FastCleanScanFile& scanner = FastCleanScanFile::shareInstall();
    // The delegate and callbacks must be in place before the job below starts, as the scan uses
    // them from its own thread. With this object as delegate the calls arrive on the UI thread, so
    // getPath and getProgress can use members and widgets without a lock.
    scanner.setDelegate(this);
    scanner.progressSEL = [this](int index) {
        getProgress(index);
    };
    scanner.pathSEL = [this](const QString& path) {
        getPath(path);
    };
    m_scanJob = QtConcurrent::run(longWorkPool(), [this] {
        QList<TCTreeNodePtr> result = FastCleanScanFile::shareInstall().beginScan();
        platform::returnFreedMemorySoon(); // the walk's buffers
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // Cleared before addDetailView, which ends by emitting scanFinished: a listener
                // that starts the next scan from that signal would otherwise be turned away.
                m_scanning = false;
                m_allTypeArr = result;
                // The scan leaves the texts in the data size, so another measure has to be written
                // in before addDetailView copies the texts into the rows and parses them for the
                // total.
                if (measureSwitch->measure() != SizeMeasure::Logical)
                    FastCleanScanFile::showSizes(m_allTypeArr, measureSwitch->measure());
                addDetailView();
            },
            Qt::QueuedConnection);
    });
}

void FastCleanViewController::getPath(const QString& path)
{
    m_pendingPath = path;
}

// Runs on each timer tick and once more from addDetailView. An empty pending path means nothing
// new has come since the last call, and the label keeps its text.
void FastCleanViewController::showPendingPath()
{
    if (m_pendingPath.isEmpty())
        return;
    // Cut in the middle, so that both the start of the path and the file name stay readable.
    pathLabel->setText(
        pathLabel->fontMetrics().elidedText(m_pendingPath, Qt::ElideMiddle, pathLabel->width()));
    m_pendingPath.clear();
}

void FastCleanViewController::getProgress(int index)
{
    // Index 0 gives 20, index 2 gives 60 and index 4 gives 100, the end of the bar's range.
    progressView->setValue(20 * index + 20);
    // The last category brings up the results page before the result itself is here; the rows
    // follow when the scan job's hand-over calls addDetailView.
    if (index >= 4) {
        mainView->hide();
        detailView->show();
    }
}

void FastCleanViewController::stopButtonAction()
{
    // Nothing else changes here: a stopped scan ends through the same hand-over as a full one, and
    // its partial results are shown by addDetailView.
    FastCleanScanFile::shareInstall().setBeStop(true);
}

// ---- results ----

void FastCleanViewController::addDetailView()
{
    m_pathTimer.stop();
    // Takes care of a path left since the last tick, as the stopped timer will not come round
    // again.
    showPendingPath();
    m_totalSize = 0;
    auto* rows = detailView->findChild<QWidget*>(QStringLiteral("rows"));
    for (int j = 0; j < m_allTypeArr.size() && j < kCategoryCount; ++j) {
        const TCTreeNodePtr& c = m_allTypeArr.at(j);
        auto* row = new FastTypeView(this, j, rows);
        row->setCategory(c->image, c->title, c->subTitle, c->size);
        // Categories 0 to 2 start ticked and 3 and 4 unticked, by index and without a look at the
        // items. The clean and recomputeRows go by the items' selectState, so the scan must set
        // the same defaults there; change the two together.
        if (j <= 2) {
            row->bSelect = true;
            row->setCheckImage(QStringLiteral("checkbox-checked"));
            m_totalSize += parsedSize(c);
        } else {
            row->bSelect = false;
            row->setCheckImage(QStringLiteral("checkbox-unsel"));
        }
        // Overrides the default above: category 1 with the text "0.00 KB" is first ticked, then
        // ends up unticked and greyed, with no button into its item list.
        if (c->size == kEmptySize) {
            row->bSelect = false;
            row->setCheckImage(TriStateSelection::disabledImageName());
            row->setDetailButtonShown(false);
        }
        rows->layout()->addWidget(row);
        row->show();
        // Appended in category order, so that the same index finds the row and its node in the
        // later loops.
        m_allListViewArr.append(row);
    }
    // The header converts the total to an unsigned number, where a negative one would turn into a
    // huge size.
    m_totalSize = qMax<qint64>(m_totalSize, 0);
    completedLabel->hide();
    showHeaderBeforeCleaning();
    updateCleanButton();
    // A stop can end the scan before the last progress report switched the view.
    mainView->hide();
    subDetailView->hide();
    detailView->show();
    // Comes last, so a listener finds the rows, the header and the clean button already in their
    // final state.
    emit scanFinished();
}

void FastCleanViewController::showHeaderBeforeCleaning()
{
    // The label's font covers the words round the size; the size itself gets its family and its 20
    // pixels from the span.
    totalSizeLabel->setFont(selectFileLabel->font());
    AppAppearance::setToneText(totalSizeLabel, sizeHeader(QStringLiteral("%@垃圾被将被清理"),
                                                          CommUti::convertVolSpace(quint64(m_totalSize)),
                                                          normalLable->font().family(), 20));
}

void FastCleanViewController::showHeaderAfterCleaning()
{
    totalSizeLabel->setFont(selectFileLabel->font());
    // Reads m_cleanTotalSize, which must be set before this runs. The total of the current
    // selection plays no part here.
    AppAppearance::setToneText(
        totalSizeLabel,
        sizeHeader(QStringLiteral("已经从您的Mac中清理%@垃圾文件。"),
                   CommUti::convertVolSpace(quint64(qMax<qint64>(m_cleanTotalSize, 0))),
                   normalLable->font().family(), 14));
}

void FastCleanViewController::updateCleanButton()
{
    // Goes by the items and not by the rows' ticks, so a single item picked in an otherwise
    // unticked category is enough.
    cleanBut->setEnabled(anySelected(m_allTypeArr));
}

void FastCleanViewController::checkBoxButtonAction(int tag)
{
    if (tag < 0 || tag >= m_allTypeArr.size())
        return;
    const TCTreeNodePtr& c = m_allTypeArr.at(tag);
    if (c->size == kEmptySize)
        return; // cannot be selected as a whole; its items keep their selection
    // The visible completed line marks the state after a clean, and showMeasure tests it. A new
    // selection ends that state, and recomputeRows then puts the selection total back in the
    // header.
    completedLabel->hide();
    // A click clears the category if it was fully selected and otherwise fills it: with 3 of 5
    // items selected it goes to 5, and the next click brings it to 0.
    const bool all = selectionOf(c).selected == c->detailChildren.size();
    for (const TCTreeNodePtr& item : c->detailChildren)
        item->selectState = all ? 0 : 1;
    recomputeRows();
}

// Brings ticks, total and clean button back in line with the items after a selection or a measure
// has changed. The total here is the sum of the selected items, so a partly selected category adds
// just its selected part.
void FastCleanViewController::recomputeRows()
{
    m_totalSize = 0;
    for (int j = 0; j < m_allTypeArr.size() && j < m_allListViewArr.size(); ++j) {
        const TCTreeNodePtr& c = m_allTypeArr.at(j);
        FastTypeView* row = m_allListViewArr.at(j);
        const Selection s = selectionOf(c);
        const auto state = TriStateSelection::stateFor(s.selected, c->detailChildren.size());
        // A partly selected category counts as not selected here; its picture alone shows the
        // state in between.
        row->bSelect = state == TriStateSelection::State::All;
        // The disabled picture wins over the selection, even if items of such a category are
        // selected.
        row->setCheckImage(c->size == kEmptySize ? TriStateSelection::disabledImageName()
                                                 : TriStateSelection::imageName(state));
        m_totalSize += s.bytes;
    }
    showHeaderBeforeCleaning();
    updateCleanButton();
}

// ---- item list ----

void FastCleanViewController::detailButtonAction(int tag)
{
    if (tag < 0 || tag >= m_allTypeArr.size())
        return;
    // The node is shared with m_allTypeArr, so what the user ticks in the item list is already in
    // the results and needs no copying back.
    m_selectTreeNode = m_allTypeArr.at(tag);
    subDetailModel->setCategory(m_selectTreeNode);
    subDetailTitleLabel->setText(m_selectTreeNode->title);
    detailView->hide();
    subDetailView->show();
    changeSelectLabel();
    setAllSelectBut();
}

void FastCleanViewController::clickButtonAction(int row)
{
    const TCTreeNodePtr item = subDetailModel->item(row);
    if (!item)
        return;
    item->selectState = item->selectState == 1 ? 0 : 1;
    // The state was changed in the node behind the model's back, so the model has to be told to
    // show it. The rows of the results page are not touched until backToDetailButtonAction.
    subDetailModel->reload();
    changeSelectLabel();
    setAllSelectBut();
}

void FastCleanViewController::changeSelectLabel()
{
    // Without an open category an empty Selection is used, and the label reads zero items.
    const Selection s = m_selectTreeNode ? selectionOf(m_selectTreeNode) : Selection{};
    selectFileLabel->setText(QStringLiteral("已选择%1项，大小：%2")
                                 .arg(s.selected)
                                 .arg(CommUti::longlongConvertVolSpace(s.bytes)));
}

void FastCleanViewController::setAllSelectBut()
{
    const qsizetype total = m_selectTreeNode ? m_selectTreeNode->detailChildren.size() : 0;
    const auto state =
        TriStateSelection::stateFor(m_selectTreeNode ? selectionOf(m_selectTreeNode).selected : 0, total);
    // 1 stands for all, 2 for some and 0 for none. setAllSelectOrNoSelect decides by this value,
    // so it must be renewed after each change of the selection.
    m_aSelectAllState = state == TriStateSelection::State::All    ? 1
                        : state == TriStateSelection::State::Some ? 2
                                                                  : 0;
    selectAllButton->setState(state);
}

void FastCleanViewController::setAllSelectOrNoSelect()
{
    if (!m_selectTreeNode || m_selectTreeNode->detailChildren.isEmpty())
        return;
    // Only a full selection is cleared; none (0) and some (2) both lead to everything being
    // selected.
    const int to = m_aSelectAllState == 1 ? 0 : 1;
    for (const TCTreeNodePtr& item : m_selectTreeNode->detailChildren)
        item->selectState = to;
    subDetailModel->reload();
    changeSelectLabel();
    setAllSelectBut();
}

void FastCleanViewController::backToDetailButtonAction()
{
    detailView->show();
    subDetailView->hide();
    m_selectTreeNode.reset();
    subDetailModel->setCategory(nullptr);
    // Needed because the item list may have changed the selection while the rows were hidden.
    recomputeRows();
}

// ---- clean ----

void FastCleanViewController::beginCleanFile()
{
    // m_isCanClick stays false from here until cleanFinishedOnUiThread, so a second clean cannot
    // start on nodes that the first one is working on.
    if (!m_isCanClick || m_allTypeArr.isEmpty())
        return;
    m_isCanClick = false;
    m_cleanTotalSize = 0;
    measureSwitch->setEnabled(false); // the clean reads the size texts on its own thread
    cleanBut->setEnabled(false);
    backHomeButton->setEnabled(false);
    completedLabel->hide();
    totalSizeLabel->setFont(selectFileLabel->font());
    AppAppearance::setToneText(totalSizeLabel, QStringLiteral("清理垃圾文件，请稍候..."));
    // Counted before anything is removed, as the lists shrink during the clean. It stays the fixed
    // end value of the progress.
    int items = 0;
    for (const TCTreeNodePtr& c : std::as_const(m_allTypeArr))
        items += int(selectionOf(c).selected);
    showCleanProgress(0, items, 0);
    cleanProgressLabel->show();
    // Both controls of a row are locked, since using them would touch nodes that now belong to the
    // clean. The busy sign appears just on rows with something selected.
    for (int j = 0; j < m_allListViewArr.size(); ++j) {
        FastTypeView* row = m_allListViewArr.at(j);
        row->checkBox->setEnabled(false);
        row->detailButton->setEnabled(false);
        if (j < m_allTypeArr.size() && selectionOf(m_allTypeArr.at(j)).selected > 0)
            row->loadingView->show();
    }
    // The list is copied but its entries are pointers, so the job works on the very nodes the rows
    // came from. Items it takes out are gone from m_allTypeArr as well, which cleanEnd relies on.
    m_cleanJob = QtConcurrent::run(longWorkPool(), [this, categories = m_allTypeArr, items] {
        const qint64 cleaned = removeSelected(categories, items);
        QMetaObject::invokeMethod(
            this, [this, cleaned] { cleanFinishedOnUiThread(cleaned); }, Qt::QueuedConnection);
    });
}

qint64 FastCleanViewController::removeSelected(QList<TCTreeNodePtr> categories, int items)
{
    qint64 cleaned = 0;
    int done = 0;
    for (int j = 0; j < categories.size(); ++j) {
        const TCTreeNodePtr& c = categories.at(j);
        // Settled before the loop below shortens the list, and from the selection, not from the
        // outcome: the trash is emptied even if one of its items could not be removed. A category
        // without items leaves it false.
        bool wholeTrash = false;
        if (j == kTrashCategory) {
            wholeTrash = !c->detailChildren.isEmpty();
            for (const TCTreeNodePtr& item : c->detailChildren)
                wholeTrash = wholeTrash && item->selectState == 1;
        }
        QList<TCTreeNodePtr> removed;
        for (const TCTreeNodePtr& item : c->detailChildren) {
            if (item->selectState != 1)
                continue;
            const qint64 size = parsedSize(item);
            // The native bytes are preferred because a file name that is not valid text may not
            // survive the trip through QString; encoding the path is the fallback.
            const QByteArray path =
                item->nativePath.isEmpty() ? QFile::encodeName(item->path) : item->nativePath;
            // An item found below a place of the table is reached from there without following a
            // link: whoever can write below it may have swapped a folder for a link since the scan.
            FastCleanFileNode* remover = FastCleanFileNode::shareInstall();
            // The anchor is a length in bytes within path. With "/a/b/c" and anchor 4 the item is
            // removed starting from "/a/b"; an anchor of 0, or of 6 and more, leads to the plain
            // removal.
            const bool below = item->anchor > 0 && item->anchor < path.size();
            if (below ? remover->removeFile(path.left(item->anchor), path) : remover->removeFile(path)) {
                // An item that could not be removed stays in the category's list and adds nothing
                // to the cleaned bytes.
                removed.append(item);
                cleaned += size;
            }
            // Counts attempts, failed ones included, so the progress reaches its end value in any
            // case.
            ++done;
            // The numbers are captured by value, so the label shows the state at the time of
            // posting while this thread goes on counting.
            QMetaObject::invokeMethod(
                this, [this, done, items, cleaned] { showCleanProgress(done, items, cleaned); },
                Qt::QueuedConnection);
        }
        // Done after the loop, since taking entries out of the list while walking it would upset
        // the iteration. Entries are matched by pointer, so two items with equal texts are not
        // confused.
        c->detailChildren.removeIf([&removed](const TCTreeNodePtr& item) { return removed.contains(item); });
        if (wholeTrash) {
            blog("JINLAI");
            // Started from the UI thread so that the controller can wait for it when it goes.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_trashJob = QtConcurrent::run(longWorkPool(), [] {
                        // The returned path goes into the log and nowhere else: emptying the trash
                        // neither adds to the cleaned total nor holds back the end of the clean.
                        const QString path = platform::current().junkCleanup().emptyTrash();
                        blog(" rename : %@ ", path);
                        if (!path.isEmpty())
                            blog("format volume : %@", path);
                    });
                },
                Qt::QueuedConnection);
        }
    }
    return cleaned;
}

void FastCleanViewController::cleanFinishedOnUiThread(qint64 cleaned)
{
    // Must come before cleanEnd, whose header shows this total. m_isCanClick follows once the rows
    // are settled, and the signal goes last, so that a listener may start the next action at once.
    m_cleanTotalSize = cleaned;
    backHomeButton->setEnabled(true);
    cleanEnd();
    m_isCanClick = true;
    emit cleanFinished();
}

void FastCleanViewController::showCleanProgress(int done, int items, qint64 bytes)
{
    // Also called with 0 done when a clean starts, so cleanProgress is emitted once before the
    // first removal. The label gets a value clamped at zero, the signal the number as it came.
    cleanProgressLabel->setText(
        RemovalSummary::progress(done, items, quint64(qMax<qint64>(bytes, 0)), QStringLiteral("清理")));
    emit cleanProgress(done, items, bytes);
}

void FastCleanViewController::cleanEnd()
{
    cleanProgressLabel->hide();
    for (int j = 0; j < m_allListViewArr.size() && j < m_allTypeArr.size(); ++j) {
        FastTypeView* row = m_allListViewArr.at(j);
        const TCTreeNodePtr& c = m_allTypeArr.at(j);
        row->bSelect = false;
        row->detailButton->setEnabled(true);
        // The category's text is rebuilt from the items still listed: if two of three were
        // removed, it becomes the size of the third. Failed items therefore go on counting.
        qint64 sum = 0;
        for (const TCTreeNodePtr& item : c->detailChildren)
            sum += parsedSize(item);
        c->size = CommUti::convertVolSpace(quint64(qMax<qint64>(sum, 0)));
        row->setSizeText(c->size);
        // Nothing left to clean: the row is greyed and loses its detail button, and its check box
        // is left as beginCleanFile set it, disabled.
        if (c->size == kEmptySize) {
            row->setCheckImage(TriStateSelection::disabledImageName());
            row->setDetailButtonShown(false);
        } else {
            row->setCheckImage(QStringLiteral("checkbox-unsel"));
            row->checkBox->setEnabled(true);
        }
        row->loadingView->hide();
    }
    // From here the visible line marks the state after a clean. The clean button is not switched
    // on again here; that waits for the next recomputeRows.
    completedLabel->show();
    m_totalSize = 0;
    showHeaderAfterCleaning();
    measureSwitch->setEnabled(true);
}

void FastCleanViewController::showMeasure(SizeMeasure measure)
{
    if (!m_isCanClick || m_scanning)
        return; // the results are not the screen's to change now; they get the measure when shown
    // Comes first, because the rows, the item list and the sums below are all read from these
    // texts.
    FastCleanScanFile::showSizes(m_allTypeArr, measure);
    for (int j = 0; j < m_allListViewArr.size() && j < m_allTypeArr.size(); ++j) {
        FastTypeView* row = m_allListViewArr.at(j);
        const TCTreeNodePtr& c = m_allTypeArr.at(j);
        row->setSizeText(c->size);
        // The same category can read as empty in one measure and not in the other, so the button
        // is set both ways.
        row->setDetailButtonShown(c->size != kEmptySize);
        if (c->size == kEmptySize)
            row->bSelect = false;
        if (completedLabel->isVisible()) // as the clean left it
            row->setCheckImage(c->size == kEmptySize ? TriStateSelection::disabledImageName()
                                                     : QStringLiteral("checkbox-unsel"));
    }
    subDetailModel->reload();
    if (m_selectTreeNode)
        changeSelectLabel();
    // After a clean the header tells what was cleaned; otherwise it follows the selection.
    if (!completedLabel->isVisible())
        recomputeRows();
}

void FastCleanViewController::backHomeButtonAction()
{
    // Results are left in place: nodes and rows stay in memory until the next beginScanFile clears
    // them. What changes is the page, with the scan button back where the progress was.
    completedLabel->hide();
    detailView->hide();
    mainView->show();
    scanView->hide();
    scanBut->show();
}

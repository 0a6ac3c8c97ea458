/*
 * Drives a screen of three pages: start, loading and results. A scan builds the nodes on a worker
 * and showBrowsers puts them on screen; clicks then change ticks on those shared nodes, and a
 * clean works on copies whose results finishClean writes back. Scan and clean both look for
 * running browsers first and, if there are some, go through showCloseDialog and doAction, which
 * take the remaining steps as callbacks because neither blocks the UI thread. m_isScanning and
 * m_isCanClick keep a second scan or clean from starting while one runs.
 */
#include "tools/browser/InternetViewController.h"

#include "base/Log.h"
#include "base/WorkPool.h"
#include "common/CommUti.h"
#include "tools/browser/APFSScanWindowController.h"
#include "tools/browser/BrowserCatalogue.h"
#include "tools/browser/BrowserTableModel.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/GuiUtils.h"
#include "widgets/ListTable.h"
#include "widgets/LoadingView.h"
#include "widgets/StartPage.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

QLabel* label(const QString& text, int px, AppAppearance::Tone tone, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(pixelFont(CommUti::getRegularFontName(), px));
    AppAppearance::setTextTone(l, tone);
    return l;
}

QTableView* table(BrowserTableModel* model, QWidget* parent)
{
    auto* t = new QTableView(parent);
    // The model comes first: the header has sections to size only once it knows the columns.
    t->setModel(model);
    setUpListTable(t, 40, 0); // the tick column comes first in both tables
    t->setIconSize(QSize(24, 24));
    t->setWordWrap(false);
    QHeaderView* header = t->horizontalHeader();
    header->setFixedHeight(28);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->resizeSection(0, 36);
    // The name column takes the spare width; the tick column stays at 36 and a third column keeps
    // the width its caller sets.
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    return t;
}

} // namespace

// The controller has no QObject parent, so its creator has to delete it, while the view belongs to
// the parent widget. The scan's handler is connected once for the controller's life; the other two
// watchers get a new handler for each run.
InternetViewController::InternetViewController(QWidget* parent) : QObject(nullptr)
{
    m_view = buildView(parent);
    connect(&m_scan, &QFutureWatcherBase::finished, this, [this] { showBrowsers(m_scan.result()); });
}

InternetViewController::~InternetViewController()
{
    // Work still running holds the platform and this controller's nodes.
    m_scan.waitForFinished();
    // A watcher that was never given a future returns at once.
    m_closing.waitForFinished();
    m_clean.waitForFinished();
}

// ---- views ----

QWidget* InternetViewController::buildView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("InternetViewController"));
    view->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(view);
    // The stack takes ownership of the pages, which are built without a parent, and shows the
    // first one added.
    m_pages->addWidget(m_startView = buildStart());
    m_pages->addWidget(m_loadingPage = buildLoading());
    m_pages->addWidget(m_resultView = buildResults());
    layout->addWidget(m_pages);
    return view;
}

QWidget* InternetViewController::buildStart()
{
    auto* home = new StartPage({QStringLiteral("浏览器清理"),
                                QStringLiteral("清理浏览历史、下载历史、Cookies、缓存和已储存的密码，保护您的隐私。"),
                                QStringLiteral("internet"), QString(), QStringLiteral("扫描")});
    m_scanButton = home->primaryButton();
    m_scanButton->setObjectName(QStringLiteral("scanButton"));
    connect(m_scanButton, &QPushButton::clicked, this, &InternetViewController::checkOpenBrower);
    return home;
}

QWidget* InternetViewController::buildLoading()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addStretch(1);
    m_loading = new LoadingView(page);
    m_loading->setFixedSize(48, 48);
    v->addWidget(m_loading, 0, Qt::AlignHCenter);
    v->addSpacing(14);
    v->addWidget(label(QStringLiteral("正在查找浏览器…"), 14, AppAppearance::Tone::Secondary, page), 0,
                 Qt::AlignHCenter);
    v->addStretch(1);
    return page;
}

QWidget* InternetViewController::buildResults()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(24, 16, 24, 18);
    v->setSpacing(12);

    auto* top = new QHBoxLayout;
    QPushButton* back = AppButtons::back(page);
    connect(back, &QAbstractButton::clicked, this, &InternetViewController::backHomeButtonAction);
    top->addWidget(back);
    top->addSpacing(8);
    top->addWidget(label(QStringLiteral("浏览器清理"), 18, AppAppearance::Tone::Text, page));
    top->addStretch(1);
    v->addLayout(top);

    auto* body = new QHBoxLayout;
    body->setSpacing(16);
    // The controller owns both models; the tables only refer to them.
    m_browserModel = new BrowserTableModel(BrowserTableModel::Browsers, this);
    m_browserTable = table(m_browserModel, page);
    m_browserTable->setObjectName(QStringLiteral("browserTable"));
    m_browserTable->setFixedWidth(230);
    body->addWidget(m_browserTable);

    auto* right = new QVBoxLayout;
    m_nameLabel = label(QString(), 16, AppAppearance::Tone::Text, page);
    m_nameLabel->setObjectName(QStringLiteral("nameLabel"));
    keepRoom(m_nameLabel); // empty while no browser is chosen
    right->addWidget(m_nameLabel);
    m_categoryModel = new BrowserTableModel(BrowserTableModel::Categories, this);
    m_categoryTable = table(m_categoryModel, page);
    m_categoryTable->setObjectName(QStringLiteral("categoryTable"));
    m_categoryTable->horizontalHeader()->resizeSection(BrowserTableModel::SSize, 120);
    right->addWidget(m_categoryTable, 1);
    body->addLayout(right, 1);
    v->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_cleanButton = AppButtons::primary(QStringLiteral("清理"), page);
    m_cleanButton->setObjectName(QStringLiteral("cleanButton"));
    connect(m_cleanButton, &QPushButton::clicked, this, &InternetViewController::cleanButtonAction);
    bottom->addWidget(m_cleanButton);
    v->addLayout(bottom);

    // The tick column only toggles; the category table changes just for a click on the other
    // column.
    connect(m_browserTable, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == BrowserTableModel::FSelect)
            selectBrower(true, index.row());
        else
            setBroSelectIndex(index.row());
    });
    connect(m_categoryTable, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == BrowserTableModel::SSelect)
            selectBrower(false, index.row());
    });
    return page;
}

// ---- scan ----

void InternetViewController::checkOpenBrower()
{
    if (m_isScanning)
        return;
    m_allOpenId.clear();
    // A "关闭" from an earlier dialog would otherwise still count here, even if the user now
    // cancels.
    m_isClose = false;
    QString names;
    m_allOpenId = BrowserCatalogue::runningBrowsers(&names);
    if (names.isEmpty()) {
        getBrowserArr();
        return;
    }
    showCloseDialog(names, [this](bool close) {
        // The one-second timer starts when the closing has finished, not at the click. With this
        // as its context, it is dropped if the controller is deleted first.
        if (close)
            doAction([this] { QTimer::singleShot(1000, this, &InternetViewController::getBrowserArr); });
    });
}

void InternetViewController::getBrowserArr()
{
    // Checked again because this also runs from the timer, when another scan may have begun.
    if (m_isScanning)
        return;
    m_isScanning = true;
    m_pages->setCurrentWidget(m_loadingPage);
    // The list and both models are emptied together, so no table shows rows of the previous scan.
    m_browserArr = {};
    m_browserModel->setRows({});
    m_categoryModel->setRows({});
    m_scan.setFuture(QtConcurrent::run(longWorkPool(), [] { return BrowserCatalogue::getBrowserArr(); }));
}

void InternetViewController::showBrowsers(QList<BrowerObjPtr> browsers)
{
    m_isScanning = false;
    m_browserArr = std::move(browsers);
    m_pages->setCurrentWidget(m_resultView);
    // The rows must be in the model before the highlight: setRows resets the view's selection, and
    // selectRow needs an existing row. An empty result passes -1.
    m_browserModel->setRows(m_browserArr);
    setBroSelectIndex(m_browserArr.isEmpty() ? -1 : 0);
    emit scanFinished();
}

void InternetViewController::backHomeButtonAction()
{
    // Only the page changes; the nodes and their ticks stay until the next scan replaces them.
    m_pages->setCurrentWidget(m_startView);
}

void InternetViewController::setBroSelectIndex(int row)
{
    if (row < 0 || row >= m_browserArr.size()) {
        m_broSelectIndex = -1;
        m_categoryModel->setRows({});
        m_browserTable->clearSelection();
        changeDetail();
        return;
    }
    m_broSelectIndex = row;
    // The list is copied but its nodes are shared, so a tick set through the model's rows or
    // through m_browserArr is the same tick.
    m_categoryModel->setRows(m_browserArr.at(row)->chrArr);
    m_browserModel->reload();
    m_browserTable->selectRow(row);
    m_categoryTable->clearSelection();
    changeDetail();
}

void InternetViewController::changeDetail()
{
    // Having no highlight covers two cases: nothing was found, which is said, or nothing is
    // chosen, which leaves the label empty.
    if (m_broSelectIndex < 0)
        m_nameLabel->setText(m_browserArr.isEmpty() ? QStringLiteral("没有找到支持的浏览器") : QString());
    else
        m_nameLabel->setText(QString(m_browserArr.at(m_broSelectIndex)->name)
                                 .replace(QLatin1String(".app"), QLatin1String(" ")));
}

// ---- ticks ----

void InternetViewController::selectBrower(bool isBrowser, int row)
{
    // A category row counts within the highlighted browser, so that index must be set as well. A
    // row out of range leaves node null.
    BrowerObjPtr node;
    if (isBrowser && row >= 0 && row < m_browserArr.size())
        node = m_browserArr.at(row);
    else if (!isBrowser && m_broSelectIndex >= 0 && row >= 0 &&
             row < m_browserArr.at(m_broSelectIndex)->chrArr.size())
        node = m_browserArr.at(m_broSelectIndex)->chrArr.at(row);
    if (!node)
        return; // below the last row
    // Only a full tick is cleared: 1 becomes 0, while 0 and 2 become 1. Clicking a half-ticked
    // browser thus ticks all its categories.
    const int state = node->isSelect == 1 ? 0 : 1;
    node->isSelect = state;
    // A node with parObj is a category and updates its browser; one without is a browser and
    // passes its new state down.
    if (node->parObj) {
        BrowerObj* browser = node->parObj;
        const auto ticked = std::count_if(browser->chrArr.begin(), browser->chrArr.end(),
                                          [](const BrowerObjPtr& c) { return c->isSelect == 1; });
        // Of 5 categories, 5 ticked give 1, none gives 0 and 3 give 2.
        browser->isSelect = ticked == browser->chrArr.size() ? 1 : ticked == 0 ? 0 : 2;
    } else {
        for (const BrowerObjPtr& c : node->chrArr)
            c->isSelect = state;
    }
    m_browserModel->reload();
    m_categoryModel->reload();
    updateCleanButton();
}

void InternetViewController::updateCleanButton()
{
    // Half-ticked browsers (2) count too, since some of their categories are still ticked.
    m_cleanButton->setEnabled(std::any_of(m_browserArr.begin(), m_browserArr.end(),
                                          [](const BrowerObjPtr& b) { return b->isSelect != 0; }));
}

// ---- closing ----

void InternetViewController::showCloseDialog(const QString& names, std::function<void(bool)> next)
{
    if (!m_closeBroWC) {
        m_closeBroWC = new CloseBrowerWindowController(m_view->window());
        m_closeBroWC->setDelegate(this);
    }
    m_closeBroWC->setBrowserNames(names);
    // The dialog is reused, so the previous call's handler has to go first; otherwise the dialog
    // of a clean would also run the scan's next step.
    disconnect(m_closeBroWC, &QDialog::finished, this, nullptr);
    // The decision is read from m_isClose, not from the result code, so callers must reset it
    // before they come here. "取消" and the window's close button leave it false.
    connect(m_closeBroWC, &QDialog::finished, this, [this, next](int) { next(m_isClose); });
    // Returns at once; everything that depends on the answer belongs in next.
    m_closeBroWC->open();
}

void InternetViewController::doAction(std::function<void()> next)
{
    // The worker gets its own copy, as a later click may clear m_allOpenId while it runs.
    const QList<platform::RunningApp> apps = m_allOpenId;
    disconnect(&m_closing, &QFutureWatcherBase::finished, this, nullptr);
    // Replaces the handler of the previous run, and is connected before setFuture so that a quick
    // finish is not missed.
    connect(&m_closing, &QFutureWatcherBase::finished, this, [next] { next(); });
    m_closing.setFuture(QtConcurrent::run(
        longWorkPool(), [apps] { platform::current().workspace().closeApplications(apps); }));
}

// ---- clean ----

void InternetViewController::cleanButtonAction()
{
    if (!m_isCanClick)
        return;
    // From here on each path has to set this back to true: a cancelled dialog does so below, a
    // clean does so in finishClean.
    m_isCanClick = false;
    m_allOpenId.clear();
    QString names;
    m_allOpenId = BrowserCatalogue::runningTickedBrowsers(m_browserArr, &names);
    if (names.isEmpty()) {
        cleanBrowerFiles();
        return;
    }
    m_isClose = false;
    showCloseDialog(names, [this](bool close) {
        if (close)
            doAction([this] { cleanBrowerFiles(); });
        else
            m_isCanClick = true;
    });
}

void InternetViewController::cleanBrowerFiles()
{
    QList<BrowerObjPtr> cleaned;
    bool notice = false;
    for (const BrowerObjPtr& browser : std::as_const(m_browserArr)) {
        if (browser->name.contains(QLatin1String("Safari")) && !BrowserCatalogue::isSafariFolderWritable()) {
            notice = true; // skipped, keeps its ticks
            continue;
        }
        if (browser->isSelect != 0) {
            if (BrowserCatalogue::isRunning(*browser)) {
                // Still running after the close step: its databases are never written.
                blog("------browser still running: %@", browser->name);
                continue;
            }
            for (const BrowerObjPtr& category : std::as_const(browser->chrArr)) {
                if (category->isSelect != 0)
                    cleaned << category;
            }
        }
        // Browsers skipped by a continue above never get here. The categories collected from the
        // others keep their ticks until finishClean.
        browser->isSelect = 0;
    }
    if (notice)
        showSafariNotice();
    m_browserTable->setEnabled(false);
    m_categoryTable->setEnabled(false);
    m_cleanButton->setEnabled(false);
    // The workers clean copies; the shown nodes change on this thread only.
    QList<BrowerObjPtr> copies;
    // The copies keep the order of cleaned, since finishClean pairs the two lists by index.
    for (const BrowerObjPtr& c : std::as_const(cleaned))
        copies << std::make_shared<BrowerObj>(*c);
    disconnect(&m_clean, &QFutureWatcherBase::finished, this, nullptr);
    // Capturing cleaned keeps those nodes alive even if a new scan empties m_browserArr meanwhile.
    // The run is started for an empty list too, because its finish is what enables the tables and
    // clicking again.
    connect(&m_clean, &QFutureWatcherBase::finished, this,
            [this, cleaned] { finishClean(cleaned, m_clean.result()); });
    m_clean.setFuture(QtConcurrent::run(longWorkPool(), [copies] {
        for (const BrowerObjPtr& c : copies)
            BrowserCatalogue::cleanCategory(*c);
        return copies;
    }));
}

void InternetViewController::finishClean(const QList<BrowerObjPtr>& cleaned,
                                         const QList<BrowerObjPtr>& copies)
{
    // Only the value fields come back: cleaned[0] takes size, bytes and count from copies[0]. The
    // tick is cleared here, on the shown node.
    for (qsizetype i = 0; i < cleaned.size() && i < copies.size(); ++i) {
        cleaned[i]->size = copies[i]->size;
        cleaned[i]->bytes = copies[i]->bytes;
        cleaned[i]->count = copies[i]->count;
        cleaned[i]->isSelect = 0;
    }
    m_browserTable->setEnabled(true);
    m_categoryTable->setEnabled(true);
    // Stays off until the next tick click, when updateCleanButton decides again.
    m_cleanButton->setEnabled(false);
    m_browserModel->reload();
    m_categoryModel->reload();
    m_isCanClick = true;
    emit cleanFinished();
}

void InternetViewController::showSafariNotice()
{
    if (!m_safariNotice) {
        m_safariNotice = new APFSScanWindowController(m_view->window());
        // Connected once, at creation, so showing the notice again adds no second handler. However
        // it is closed, the main window comes back to the front.
        connect(m_safariNotice, &QDialog::finished, this, [this] {
            if (QWidget* w = m_view->window()) {
                w->raise();
                w->activateWindow();
            }
        });
    }
    m_safariNotice->open();
}

/*
 * Runs the startup-items page: builds its widgets, reads the platform's login items on a worker
 * thread and applies additions and removals to them. updateLoginItemsList() starts a read and
 * showItems() takes its result; in between the table is empty and further requests are folded into
 * one follow-up read. A tick is held twice, as bIsSelected in the record and as an entry of
 * m_deleteItems, and both have to change together. Each read makes new records, so ticks are
 * carried over by path in m_tickedPaths.
 */
#include "tools/startup/StartupItemsViewController.h"

#include "base/WorkPool.h"
#include "platform/Platform.h"
#include "tools/shredder/FileChooserPanel.h"
#include "tools/startup/StartupItemsModel.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/GuiUtils.h"
#include "widgets/ImageButton.h"
#include "widgets/ListTable.h"
#include "widgets/SelectAllButton.h"
#include "widgets/AfterFirstFrame.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

StartupItemsViewController::StartupItemsViewController(QWidget* parent)
    : QObject(parent), m_model(new StartupItemsModel(this))
{
    // Comes first because the calls below use the remove button, the select-all box and the
    // table's model connections it sets up.
    m_view = buildView(parent);
    m_chooser = [](QWidget* window, const QString& startFolder, std::function<void(QStringList)> done) {
        auto* panel = new FileChooserPanel(window, startFolder);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        // open() returns at once, so the choice arrives later through done; a cancelled panel
        // never calls it.
        QObject::connect(panel, &QDialog::accepted, panel, [panel, done] { done(panel->selectedPaths()); });
        panel->open();
    };
    connect(&m_scan, &QFutureWatcherBase::finished, this, [this] { showItems(m_scan.result()); });
    m_removeButton->setEnabled(false);
    changeSelectAllButtonState();
    // The observer is connected before the first read, so a change between the two still leads to
    // a refresh.
    getAllItmes();
    AfterFirstFrame::run(this, [this] { updateLoginItemsList(); }); // the first list
}

StartupItemsViewController::~StartupItemsViewController()
{
    // The refresh reads the platform's list: let it end before anything goes away.
    m_scan.waitForFinished();
}

QWidget* StartupItemsViewController::buildView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("StartupItemsViewController"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(14);

    auto* top = new QVBoxLayout;
    top->setSpacing(4);
    top->addWidget(toneLabel(QStringLiteral("启动项"), 20, "{text}", view));
    top->addWidget(toneLabel(QStringLiteral("登录时自动打开的应用程序和文件"), 12, "{quiet}", view));
    layout->addLayout(top);

    m_table = new QTableView(view);
    m_table->setObjectName(QStringLiteral("loginItemsTable"));
    m_table->setModel(m_model);
    // Removing asks nothing first, so Delete is not bound to it.
    setUpListTable(m_table, 34, StartupItemsModel::Hide);
    m_table->setDragEnabled(false);
    m_table->setAcceptDrops(false);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    QHeaderView* header = m_table->horizontalHeader();
    header->setFixedHeight(28);
    header->setSectionsClickable(false);
    // Sets the mode of every section, so the stretch for Name must follow it. The other columns
    // take 110 + 44 + 80 = 234 pixels and Name gets the rest.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(StartupItemsModel::Name, QHeaderView::Stretch);
    header->resizeSection(StartupItemsModel::Kind, 110);
    header->resizeSection(StartupItemsModel::Hide, 44);
    header->resizeSection(StartupItemsModel::Remove, 80);
    m_selectAll = new SelectAllButton(header);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    placeSelectAll(m_selectAll, m_table, StartupItemsModel::Hide);
    connect(m_selectAll, &QAbstractButton::clicked, this,
            &StartupItemsViewController::setAllSelectOrNoSelect);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // setHideStar() and removeItemsAction() take their row from the table's current index, so
        // it is set before either runs.
        m_table->selectRow(index.row());
        if (index.column() == StartupItemsModel::Hide)
            setHideStar();
        else if (index.column() == StartupItemsModel::Remove && m_model->rows().at(index.row())->managed)
            removeItemsAction();
    });
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    m_addButton = new ImageButton(QStringLiteral("btn_add"), QSize(36, 36), view);
    m_addButton->setObjectName(QStringLiteral("addButton"));
    m_addButton->setToolTip(QStringLiteral("添加"));
    connect(m_addButton, &QAbstractButton::clicked, this, &StartupItemsViewController::addButtonAction);
    m_removeButton = AppButtons::primary(QStringLiteral("移除"), view);
    m_removeButton->setObjectName(QStringLiteral("removeButton"));
    connect(m_removeButton, &QPushButton::clicked, this, &StartupItemsViewController::removeButtonActoion);
    bottom->addWidget(m_addButton);
    bottom->addStretch(1);
    bottom->addWidget(m_removeButton);
    layout->addLayout(bottom);
    return view;
}

void StartupItemsViewController::getAllItmes()
{
    m_observer = platform::current().loginItems().addObserver();
    connect(m_observer.get(), &platform::LoginItemsObserver::listDidChange, this,
            &StartupItemsViewController::loginItemsListDidChange);
}

bool StartupItemsViewController::isCanClick()
{
    updateLoginItemsList();
    return true;
}

void StartupItemsViewController::updateLoginItemsList()
{
    // Change notices during a bulk removal are dropped, since a refresh would empty the lists
    // being worked on; removeButtonActoion() refreshes once at the end.
    if (m_isDeleteing)
        return;
    if (m_isScan) {
        m_refreshAgain = true; // a change seen meanwhile may be missing from the running read
        return;
    }
    m_isScan = true;
    // The records are about to be let go, so the ticks are kept as paths for showItems() to match
    // against the new ones.
    for (const ASLoginStartItemPtr& r : m_deleteItems)
        m_tickedPaths << r->path;
    m_deleteItems.clear();
    m_allItems.clear();
    m_model->setRows(m_allItems);
    // The job captures nothing of the controller and hands back its own new records, so no state
    // is shared with the UI thread while it runs.
    m_scan.setFuture(QtConcurrent::run(longWorkPool(), [] {
        return ASLoginStartItem::itemsFromList(platform::current().loginItems().snapshot());
    }));
}

void StartupItemsViewController::showItems(QList<ASLoginStartItemPtr> rows)
{
    // A remembered path that is no longer listed simply loses its tick, as the set is cleared
    // afterwards.
    for (const ASLoginStartItemPtr& r : rows) {
        if (m_tickedPaths.contains(r->path)) {
            r->bIsSelected = true;
            m_deleteItems.append(r);
        }
    }
    m_tickedPaths.clear();
    m_allItems = std::move(rows);
    m_model->setRows(m_allItems);
    m_isScan = false;
    changeSelectAllButtonState();
    emit listUpdated();
    // The flag is reset before the new read starts, so five changes during one read cause one more
    // read, not five.
    if (std::exchange(m_refreshAgain, false))
        updateLoginItemsList();
}

void StartupItemsViewController::addButtonAction()
{
    m_chooser(m_view->window(), platform::current().loginItems().applicationsFolder(),
              [this](const QStringList& paths) {
                  for (const QString& p : paths)
                      platform::current().loginItems().insertItem(p);
                  // Refreshes without waiting for the observer; should that report the same
                  // change, the requests are merged while a read runs.
                  updateLoginItemsList();
              });
}

void StartupItemsViewController::setHideStar()
{
    const int row = m_table->currentIndex().row();
    // Row is -1 when nothing is current, and the list is empty while a read runs.
    if (row < 0 || row >= m_allItems.size())
        return;
    const ASLoginStartItemPtr& r = m_allItems.at(row);
    // Compares the shared pointers, so it finds this very record; a count above zero means the row
    // was ticked and is now unticked.
    if (m_deleteItems.removeAll(r) > 0) {
        r->bIsSelected = false;
    } else {
        m_deleteItems.append(r);
        r->bIsSelected = true;
    }
    m_model->ticksChanged();
    changeSelectAllButtonState();
}

void StartupItemsViewController::setAllSelectOrNoSelect()
{
    // Unticks only when every row is ticked: with 2 of 5 ticked a click ticks all 5, and the next
    // click clears them.
    const bool untick = m_deleteItems.size() == m_allItems.size();
    m_deleteItems = untick ? QList<ASLoginStartItemPtr>() : m_allItems;
    for (const ASLoginStartItemPtr& r : m_allItems)
        r->bIsSelected = !untick;
    m_model->ticksChanged();
    changeSelectAllButtonState();
}

int StartupItemsViewController::removeEntriesWithPath(const QString& path)
{
    // Works by path because one row may stand for several entries; a result above zero is what
    // removeButtonActoion() counts as success.
    return platform::current().loginItems().removeItemsWithPath(path);
}

void StartupItemsViewController::removeItemsAction()
{
    const int row = m_table->currentIndex().row();
    if (row < 0 || row >= m_allItems.size())
        return;
    // Held by value, since a refresh set off by the removal would empty m_allItems and leave a
    // reference dangling.
    const ASLoginStartItemPtr r = m_allItems.at(row);
    removeEntriesWithPath(r->path);
    // Has to precede the refresh, which would otherwise remember this path as ticked.
    m_deleteItems.removeAll(r);
    changeSelectAllButtonState();
    updateLoginItemsList();
}

void StartupItemsViewController::removeButtonActoion()
{
    m_isDeleteing = true;
    const QList<ASLoginStartItemPtr> rows = m_allItems;
    for (const ASLoginStartItemPtr& r : rows) {
        // A row whose removal fails stays in m_deleteItems, so the refresh below carries its tick
        // over: of 3 ticked rows with 1 failure, that one comes back ticked.
        if (r->bIsSelected && removeEntriesWithPath(r->path) > 0)
            m_deleteItems.removeAll(r);
    }
    // Must be reset before the refresh below, which returns at once while it is set.
    m_isDeleteing = false;
    changeSelectAllButtonState();
    updateLoginItemsList();
}

void StartupItemsViewController::changeSelectAllButtonState()
{
    // Depends on the sizes of both lists, so it is called after they change. Starting a read
    // empties them without this call; showItems() makes it once the new rows are in.
    m_aSelectAllState = TriStateSelection::stateFor(m_deleteItems.size(), m_allItems.size());
    m_selectAll->setState(m_aSelectAllState);
    m_removeButton->setEnabled(TriStateSelection::actionEnabled(m_aSelectAllState));
}

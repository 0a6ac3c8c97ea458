/*
 * Collects files and folders in a check list and runs the erase of the checked ones. Chosen and
 * dropped paths meet in addPathArr, which turns them into shared records; the table model points
 * at the same records, so a change to a check mark must be announced to it. eraseAction opens the
 * shred window and starts measuring, doDeleteButtonClick starts the engine when the window asks
 * for it, and removeObjEnd leads to showEndShred, which reports the outcome and trims the list.
 * Reports from the engine and the measuring job reach the window through queued calls.
 */
#include "tools/shredder/FileShareController.h"

#include "base/Log.h"
#include "base/TreeSize.h"
#include "base/WorkPool.h"
#include "common/RemovalSummary.h"
#include "platform/Platform.h"
#include "tools/shredder/EraseMediumCheck.h"
#include "tools/shredder/FileChooserPanel.h"
#include "tools/shredder/FileShareListModel.h"
#include "tools/shredder/NTFSWindowController.h"
#include "tools/shredder/ShredSelectAllButton.h"
#include "tools/shredder/ShredWidgets.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/DropArea.h"
#include "widgets/GuiUtils.h"
#include "widgets/ListKeys.h"
#include "widgets/ListTable.h"
#include "widgets/StartPage.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using ShredWidgets::secondaryButton;

namespace {

// A record's final state as the failure view names it.
QString shownState(const QString& state)
{
    // Built once, on the first call. The keys must match the text in failStr letter for letter, or
    // the lookup misses.
    static const QHash<QString, QString> shown = {
        {QStringLiteral("Partly erased"), QStringLiteral("部分已擦除")},
        {QStringLiteral("Only the link was removed"), QStringLiteral("只删除了链接")},
        {QStringLiteral("Only this name was removed: other names use its data"),
         QStringLiteral("只删除了此名称，其他名称仍在使用其数据")},
        {QStringLiteral("Removed: other names keep some of its data"),
         QStringLiteral("已删除，其他名称仍保留部分数据")},
    };
    // A state without an entry comes back unchanged, so the user still sees some reason.
    return shown.value(state, state);
}

} // namespace

FileShareController::FileShareController(QWidget* parent)
    : QObject(parent), m_view(new QStackedWidget(parent))
{
    m_view->setObjectName(QStringLiteral("FileShareController"));
    // The page's fill from the palette: a style sheet here would style every widget of the tool.
    m_view->setAutoFillBackground(true);
    m_view->setBackgroundRole(QPalette::Base);
    // Both pages must be built before changeSelectAllButtonState runs below, because buildListPage
    // creates the select-all and erase buttons which that call sets.
    buildStartPage();
    buildListPage();
    m_view->setCurrentWidget(m_startPage);
    // The default chooser returns at once: open() does not block, and done runs later, only if the
    // panel is accepted. Dismissing the panel adds nothing, and the panel deletes itself on
    // closing.
    m_chooser = [](QWidget* parentWindow, std::function<void(QStringList)> done) {
        auto* panel = new FileChooserPanel(parentWindow);
        panel->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(panel, &QDialog::accepted, panel, [panel, done] { done(panel->selectedPaths()); });
        panel->open();
    };
    changeSelectAllButtonState();
}

FileShareController::~FileShareController()
{
    // The measuring job uses this object and its stop flag, so it has to end before the members
    // go. Raising the flag first keeps the wait short.
    m_stopMeasure = true;
    m_measureJob.waitForFinished();
    // A run may still be in progress; without a delegate the engine can no longer call into a
    // controller that is being destroyed.
    if (m_removeFileAndFolder)
        m_removeFileAndFolder->setDelegate(nullptr);
}

QWidget* FileShareController::getView()
{
    return m_view;
}

QWidget* FileShareController::currentPage() const
{
    return m_view->currentWidget();
}

void FileShareController::buildStartPage()
{
    auto* page = new StartPage(
        {QStringLiteral("文件擦除"), QStringLiteral("多次覆盖文件内容后再删除，让文件无法被恢复"),
         QStringLiteral("shred_drop"), QStringLiteral("将文件或文件夹拖到这里"), QStringLiteral("添加")},
        m_view);
    m_startPage = page;
    m_startDrop = page->dropArea();
    QPushButton* add = page->primaryButton();
    add->setObjectName(QStringLiteral("startAddButton"));

    // The button and a click on the drop area both go through the chooser, while dropped paths go
    // straight to addPathArr.
    connect(add, &QPushButton::clicked, this, &FileShareController::openChooser);
    connect(m_startDrop, &DropArea::clicked, this, &FileShareController::openChooser);
    connect(m_startDrop, &DropArea::pathsDropped, this, &FileShareController::addPathArr);
    m_view->addWidget(m_startPage);
}

void FileShareController::buildListPage()
{
    m_listPage = new QWidget(m_view);
    m_listPage->setObjectName(QStringLiteral("listPage"));
    auto* v = new QVBoxLayout(m_listPage);
    v->setContentsMargins(20, 14, 20, 16);
    v->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(toneLabel(QStringLiteral("文件擦除"), 18, "{text}", m_listPage));
    m_countLabel = toneLabel(QString(), 12, "{quiet}", m_listPage);
    top->addWidget(m_countLabel, 0, Qt::AlignBottom);
    top->addStretch(1);
    v->addLayout(top);

    m_model = new FileShareListModel(this);
    m_table = new QTableView(m_listPage);
    m_table->setObjectName(QStringLiteral("shredTable"));
    // The model comes before the header settings below: the header has sections to size only once
    // the model supplies its columns.
    m_table->setModel(m_model);
    ListKeys* keys = setUpListTable(m_table, 30, FileShareListModel::CheckBox);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setIconSize({16, 16});
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    // Path takes the width the fixed columns leave. They use 30 + 190 + 90 + 70 = 380 pixels, so a
    // viewport 800 pixels wide gives Path 420.
    header->setSectionResizeMode(FileShareListModel::Path, QHeaderView::Stretch);
    header->resizeSection(FileShareListModel::CheckBox, 30);
    header->resizeSection(FileShareListModel::Name, 190);
    header->resizeSection(FileShareListModel::Size, 90);
    header->resizeSection(FileShareListModel::Type, 70);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(28);
    m_selectAll = new ShredSelectAllButton(header);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    placeSelectAll(m_selectAll, m_table, FileShareListModel::CheckBox);
    v->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    QPushButton* back = AppButtons::back(m_listPage);
    auto* clear = secondaryButton(QStringLiteral("清空列表"), m_listPage);
    clear->setObjectName(QStringLiteral("emptyListButton"));
    auto* add = secondaryButton(QStringLiteral("添加"), m_listPage);
    add->setObjectName(QStringLiteral("listAddButton"));
    m_listDrop = new DropArea(QStringLiteral("拖到这里添加"), m_listPage);
    m_erase = AppButtons::primary(QStringLiteral("擦除"), m_listPage);
    m_erase->setObjectName(QStringLiteral("eraseButton"));
    keys->setRemoveButton(m_erase); // erasing asks first
    bottom->addWidget(back);
    bottom->addWidget(clear);
    bottom->addStretch(1);
    bottom->addWidget(m_listDrop);
    bottom->addWidget(add);
    bottom->addSpacing(8);
    bottom->addWidget(m_erase);
    v->addLayout(bottom);

    connect(m_selectAll, &ShredSelectAllButton::clicked, this, &FileShareController::setAllSelectOrNoSelect);
    // The whole check box cell acts as the check box; a click in another column changes no check
    // mark.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == FileShareListModel::CheckBox)
            toggleRecord(index.row());
    });
    // Going back does the same as clearing: the collected list is dropped, not kept for later.
    connect(back, &QPushButton::clicked, this, &FileShareController::emptyList);
    connect(clear, &QPushButton::clicked, this, &FileShareController::emptyList);
    connect(add, &QPushButton::clicked, this, &FileShareController::openChooser);
    connect(m_listDrop, &DropArea::clicked, this, &FileShareController::openChooser);
    connect(m_listDrop, &DropArea::pathsDropped, this, &FileShareController::addPathArr);
    connect(m_erase, &QPushButton::clicked, this, &FileShareController::eraseAction);
    m_view->addWidget(m_listPage);
}

void FileShareController::openChooser()
{
    m_chooser(m_view->window(), [this](const QStringList& paths) { addPathArr(paths); });
}

void FileShareController::addPathArr(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    const platform::VolumeInfo volume = platform::current().fileSystems().volumeInfo(paths.first());
    blog("Result:%i Volume: %@, Removable:%i, W:%i, Unmountable:%i, Desc:%@, type:%@", volume.result,
         volume.volume, volume.removable, volume.writable, volume.unmountable, volume.description,
         volume.type);
    if (volume.type.contains(QLatin1String("ntfs")) || volume.type.contains(QLatin1String("NTFS"))) {
        auto* notice = new NTFSWindowController(m_view->window());
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->open();
        return;
    }
    for (const QString& given : paths) {
        if (given.isEmpty())
            continue;
        // Cleaning gives one spelling per path, so "/tmp/x/" and "/tmp/x" compare equal in the
        // duplicate check below.
        const QString path = QDir::cleanPath(given);
        // Paths handled before the root folder stay in the list; those after it are not looked at.
        if (path == QLatin1String("/"))
            break; // the root folder ends the addition
        // Records appended earlier in this loop are searched too, so a path given twice in one
        // drop is listed once.
        const bool listed = std::any_of(m_valueArr.cbegin(), m_valueArr.cend(),
                                        [&](const FileObjPtr& r) { return r->url == path; });
        if (listed)
            continue;
        // A path that yields no record is logged and skipped, and the loop goes on with the next
        // one.
        if (FileObjPtr record = FileObj::fileObjWithPath(path))
            m_valueArr.append(record);
        else
            blog("--name cannot be told apart--------%@", path);
    }
    // This tests the whole list, not just the additions: dropping only paths already listed still
    // brings up the list page. With an empty list the current page stays.
    if (!m_valueArr.isEmpty()) {
        reloadList();
        m_view->setCurrentWidget(m_listPage);
        changeSelectAllButtonState();
    }
}

void FileShareController::reloadList()
{
    // The model keeps its own list of record pointers, so it needs the new list whenever records
    // are added or dropped. A changed check mark does not need this.
    m_model->setRecords(m_valueArr);
    m_countLabel->setText(QStringLiteral("共 %1 项").arg(m_valueArr.size()));
}

int FileShareController::returnSelectAllState() const
{
    const qsizetype selected = std::count_if(m_valueArr.cbegin(), m_valueArr.cend(),
                                             [](const FileObjPtr& r) { return r->isSelect; });
    // The number is the enum's value; eraseAction compares it with 0 to learn that nothing is
    // checked.
    return int(TriStateSelection::stateFor(selected, m_valueArr.size()));
}

void FileShareController::changeSelectAllButtonState()
{
    // The button image and the erase button are set from one freshly counted state, so they agree.
    // Call this after a change to the check marks or to the list.
    m_aSelectAllState = TriStateSelection::State(returnSelectAllState());
    m_selectAll->setState(m_aSelectAllState);
    m_erase->setEnabled(TriStateSelection::actionEnabled(m_aSelectAllState));
}

void FileShareController::setAllSelectOrNoSelect()
{
    const qsizetype selected = std::count_if(m_valueArr.cbegin(), m_valueArr.cend(),
                                             [](const FileObjPtr& r) { return r->isSelect; });
    // An empty optional means the click has nothing to change; otherwise its value is the new
    // check mark for all records.
    const std::optional<bool> selectAll = TriStateSelection::clickSelectsAll(selected, m_valueArr.size());
    if (!selectAll)
        return;
    for (const FileObjPtr& r : m_valueArr)
        r->isSelect = *selectAll;
    // The marks were changed through the shared pointers, which the model cannot notice by itself.
    m_model->allChanged();
    changeSelectAllButtonState();
}

void FileShareController::toggleRecord(int row)
{
    if (row < 0 || row >= m_valueArr.size())
        return;
    m_valueArr[row]->isSelect = !m_valueArr[row]->isSelect;
    m_model->recordChanged(row);
    changeSelectAllButtonState();
}

void FileShareController::emptyList()
{
    m_valueArr.clear();
    reloadList();
    changeSelectAllButtonState();
    m_view->setCurrentWidget(m_startPage);
}

void FileShareController::eraseAction()
{
    // The window pointer clears itself when the window is deleted, so it doubles as the guard
    // against a second window during a run.
    if (m_shredProgessWC || returnSelectAllState() == 0)
        return;
    m_deleteErrorArr.clear();
    // Cleared here, before the window can report a cancel, so that a cancel of the previous run
    // does not colour this one.
    m_isCancel = false;
    m_isCanClick = false;
    auto* window = new ShredProgressWindowController(m_view->window());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setDelegate(this);
    window->setMediumWarning(EraseMediumCheck::warningFor(m_valueArr));
    m_shredProgessWC = window;
    measureCheckedRecords();
    // isCanClick answers false from here until the dialog finishes, whichever way it is closed.
    connect(window, &QDialog::finished, this, [this] { m_isCanClick = true; });
    window->setWindowModality(Qt::ApplicationModal);
    if (QWidget* main = m_view->window())
        window->move(main->geometry().center() - window->rect().center());
    window->show();
}

void FileShareController::measureCheckedRecords()
{
    m_recordBytes.clear();
    // An earlier job shares this flag, so the order is raise, wait, lower. Lowering it before that
    // job has ended would let it carry on measuring.
    m_stopMeasure = true;
    m_measureJob.waitForFinished();
    m_stopMeasure = false;
    // The job gets copies of the paths, so it does not read the records or the list while the UI
    // thread changes them. The record pointer serves only as a key.
    QList<QPair<const FileObj*, QByteArray>> checked;
    for (const FileObjPtr& r : std::as_const(m_valueArr))
        if (r->isSelect)
            checked.append({r.get(), r->path});
    m_measureJob = QtConcurrent::run(longWorkPool(), [this, checked] {
        QHash<const FileObj*, quint64> bytes;
        for (const auto& [record, path] : checked)
            bytes.insert(record, TreeSize::measure(path, &m_stopMeasure).bytes);
        // A stopped measurement may be incomplete, so its numbers are thrown away.
        if (m_stopMeasure)
            return;
        // The result is handed to the controller's own thread, which keeps m_recordBytes free of
        // locking.
        QMetaObject::invokeMethod(
            this,
            [this, bytes] {
                m_recordBytes = bytes;
                quint64 total = 0;
                for (quint64 b : bytes)
                    total += b;
                // The window may have been closed while the sizes were being measured. Two records
                // of 300 and 700 bytes are announced as 2 items and 1000 bytes.
                if (m_shredProgessWC)
                    m_shredProgessWC->setSummary(RemovalSummary::concerns(bytes.size(), total));
                emit eraseSizesMeasured();
            },
            Qt::QueuedConnection);
    });
}

void FileShareController::doDeleteButtonClick()
{
    m_isFailedEraser = false;
    m_removeFileAndFolder = std::make_unique<RemoveFileAndFolder>();
    // The delegate is set before the start, so that reports made during the starting call already
    // arrive here.
    m_removeFileAndFolder->setDelegate(this);
    m_removeFileAndFolder->benginToTraskWithArr(RemoveFileAndFolder::eraseListFor(m_valueArr));
}

void FileShareController::cancelShred()
{
    // The flag is set even without an engine; showEndShred reads it to choose the message about
    // cancelling.
    m_isCancel = true;
    if (m_removeFileAndFolder)
        m_removeFileAndFolder->isCancel();
}

void FileShareController::removeProgress(float percent, const QString& path)
{
    // The queued call holds a guarded pointer, because the window can be deleted before the call
    // runs. The percentage is cut, not rounded: 99.9 shows as 99.
    QPointer<ShredProgressWindowController> window = m_shredProgessWC;
    const int value = int(percent);
    QMetaObject::invokeMethod(
        this,
        [window, value, path] {
            if (window)
                window->changeProgressValue(value, path);
        },
        Qt::QueuedConnection);
}

void FileShareController::erasePassProgress(int pass, int passes, quint64 done, quint64 total)
{
    QPointer<ShredProgressWindowController> window = m_shredProgessWC;
    // Multiplying first keeps the integer division useful: 512 of 2048 gives 51200 / 2048 = 25,
    // where dividing first would give 0. A total of 0 counts as complete and avoids a division by
    // zero.
    const int percent = total > 0 ? int(done * 100 / total) : 100;
    QMetaObject::invokeMethod(
        this,
        [window, pass, passes, percent] {
            if (window)
                window->changePassProgress(pass, passes, percent);
        },
        Qt::QueuedConnection);
}

void FileShareController::haveFailEraser()
{
    m_isFailedEraser = true;
}

void FileShareController::removeObjEnd(const FileObjList& processed)
{
    // The entries are kept in a member because showEndShred runs later, from the event loop.
    m_processed = processed;
    // The engine is still inside its own call: let it return before it goes.
    if (m_removeFileAndFolder)
        m_removeFileAndFolder.release()->deleteLater();
    QMetaObject::invokeMethod(this, &FileShareController::showEndShred, Qt::QueuedConnection);
}

void FileShareController::showEndShred()
{
    // This needs the full list, so it comes before the checked records are taken out below. The
    // result can hold erased records beside failed ones, and the loop sorts them with isErased.
    m_deleteErrorArr = RemoveFileAndFolder::checkErased(m_valueArr, m_processed);
    m_processed.clear();
    QStringList failed, logged;
    qsizetype removed = 0;
    quint64 freedBytes = 0;
    for (const FileObjPtr& r : m_deleteErrorArr) {
        logged << r->url + QLatin1Char(' ') + r->failStr;
        if (RemoveFileAndFolder::isErased(r)) {
            ++removed;
            // Sizes are looked up by the record's address; a record without a measurement adds 0
            // bytes.
            freedBytes += m_recordBytes.value(r.get());
        }
        // Plain "Failed" says no more than the heading, so only the path is shown. Another state
        // follows in brackets: "/a/b" with "Partly erased" becomes "/a/b（部分已擦除）".
        if (!RemoveFileAndFolder::isErased(r))
            failed << (r->failStr == QLatin1String("Failed")
                           ? r->url
                           : r->url + QStringLiteral("（") + shownState(r->failStr) + QStringLiteral("）"));
    }
    const QString freed =
        removed > 0 ? RemovalSummary::freed(removed, freedBytes, QStringLiteral("擦除")) : QString();
    if (m_shredProgessWC) {
        // Success needs all three: no failure reported by the engine, no cancel and no failed
        // record. A cancel takes precedence over failures in the heading, and both failure views
        // still say what was freed.
        if (!m_isFailedEraser && !m_isCancel && failed.isEmpty())
            m_shredProgessWC->showSeccView(freed);
        else if (m_isCancel)
            m_shredProgessWC->showFailView(QStringLiteral("用户取消了操作。"), failed, freed);
        else
            m_shredProgessWC->showFailView(QStringLiteral("以下项目未能擦除："), failed, freed);
    }
    // Only unchecked records survive the trimming below, so nothing is left to erase and the
    // buttons can be set without counting.
    m_erase->setEnabled(false);
    m_selectAll->showNoImage();
    blog("----%@", QStringLiteral("(") + logged.join(QStringLiteral(", ")) + QStringLiteral(")"));

    FileObjList kept;
    // Checked records leave the list whether or not they were erased; failures remain available
    // through deleteErrorArr.
    for (const FileObjPtr& r : m_valueArr)
        if (!r->isSelect)
            kept.append(r);
    m_valueArr = kept;
    reloadList();
    // Unchecked records stay in m_valueArr behind the start page and show again when addPathArr
    // next opens the list page.
    m_view->setCurrentWidget(m_startPage);
}

/*
 * Shows the records of each application as a tree of check boxes and removes the ticked ones.
 * Ticks live only in m_selectDeletePath; the rows carry group and record indexes, and redraw
 * derives boxes, sizes, button and summary from the lists. After the confirming click a snapshot
 * of the ticks goes to the remover, whose reports return through the event queue to
 * recordProcessed. The object must stay alive after it closes, until uninstallEnd has dropped the
 * records.
 */
#include "tools/uninstall/AMRelatedFilesWindowController.h"

#include "common/CommUti.h"
#include "common/RemovalSummary.h"
#include "common/TrashPreference.h"
#include "tools/uninstall/UninstallProgressWindowController.h"
#include "tools/uninstall/UninstallRemover.h"
#include "widgets/AppAppearance.h"
#include "widgets/ImageLib.h"
#include "widgets/ListTable.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Both roles sit on column 0 of each row, so a row leads to its record through m_allRelaltedFiles
// without a look at its parent.
constexpr int kGroupRole = Qt::UserRole;
constexpr int kRecordRole = Qt::UserRole + 1; // -1 on a group row, -2 on a note row
enum Column { CheckBoxColumn, NameColumn, SizeColumn };

// A theme name that the current theme lacks gives a null QIcon, which leads on to the icon of the
// path; an empty image goes there at once.
QIcon iconOf(const AMAppItem& item)
{
    if (!item.image.isEmpty()) {
        const QIcon themed =
            QFileInfo(item.image).isAbsolute() ? QIcon(item.image) : QIcon::fromTheme(item.image);
        if (!themed.isNull())
            return themed;
    }
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(item.path()));
}

} // namespace

AMRelatedFilesWindowController::AMRelatedFilesWindowController(QWidget* parent)
    : QDialog(parent), m_outline(new QTreeWidget(this)),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_uninstall(new QPushButton(QStringLiteral("卸载"), this))
{
    setObjectName(QStringLiteral("AMRelatedFilesWindowController"));
    setWindowTitle(QStringLiteral("软件卸载"));
    setModal(true);
    resize(640, 420);

    auto* layout = new QVBoxLayout(this);
    m_toTrash = TrashPreference::isOn();
    auto* caption = new QLabel(m_toTrash ? QStringLiteral("将以下应用程序及其相关文件移到回收站：")
                                         : QStringLiteral("将删除以下应用程序及其相关文件："),
                               this);
    layout->addWidget(caption);
    m_outline->setObjectName(QStringLiteral("relatedOutline"));
    m_outline->setColumnCount(3);
    m_outline->setHeaderLabels({QString(), QStringLiteral("名称"), QStringLiteral("大小")});
    // Branch arrows and indentation move to the name column, which keeps the boxes of groups and
    // records in one straight column.
    m_outline->setTreePosition(NameColumn);
    // The lists' look and keys: the boxes as every list draws them, Space ticks the focused row.
    setUpListView(m_outline, CheckBoxColumn);
    m_outline->setTextElideMode(Qt::ElideMiddle);
    m_outline->setIconSize(QSize(20, 20));
    QHeaderView* header = m_outline->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    header->resizeSection(CheckBoxColumn, 30);
    header->resizeSection(SizeColumn, 100);
    layout->addWidget(m_outline, 1);

    auto* buttons = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    buttons->addWidget(m_summary);
    buttons->addStretch(1);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_uninstall->setObjectName(QStringLiteral("uninstallButton"));
    AppAppearance::setSheet(
        m_uninstall,
        QStringLiteral("QPushButton { background: {accent-fill}; color: {on-accent}; "
                       "border: none; border-radius: 4px; padding: 6px 26px; }"
                       " QPushButton:disabled { background: {accent-off}; color: {on-accent-off}; }"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_uninstall);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_uninstall, &QPushButton::clicked, this, &AMRelatedFilesWindowController::clickedDeleteBtn);
    connect(m_outline, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row, int column) {
        if (column == CheckBoxColumn)
            clickCheckBox(row);
    });
}

AMRelatedFilesWindowController::~AMRelatedFilesWindowController()
{
    // Detached before the reset, so that a record finished during the wait has no half-destroyed
    // window to report to; calls already queued are dropped by Qt along with this object.
    if (m_deleteExecutor)
        m_deleteExecutor->setDelegate(nullptr);
    m_deleteExecutor.reset(); // waits for the record under way
}

// Starts afresh on each call: earlier ticks are forgotten. With removalKnown false an installer
// item is held back even when alsoRemoves is empty, since an empty list then proves nothing.
void AMRelatedFilesWindowController::setAllRelaltedFiles(const QList<QList<AMAppItemPtr>>& groups)
{
    m_allRelaltedFiles = groups;
    m_selectDeletePath.clear();
    for (const QList<AMAppItemPtr>& group : groups) {
        for (const AMAppItemPtr& record : group) {
            // Packages the user has not seen are never taken: such an application waits for a tick.
            if (record->isInstallerItem() && (!record->alsoRemoves.isEmpty() || !record->removalKnown))
                continue;
            m_selectDeletePath.append(record);
        }
    }
    rebuild();
}

// The indexes stored in the rows hold only while m_allRelaltedFiles stays unchanged, so a new list
// needs a rebuild, not just a redraw.
void AMRelatedFilesWindowController::rebuild()
{
    m_outline->clear();
    for (int g = 0; g < m_allRelaltedFiles.size(); ++g) {
        const QList<AMAppItemPtr>& group = m_allRelaltedFiles[g];
        // An empty group gets a row too, because groupRow takes the group's index as that of the
        // top-level row.
        auto* groupItem = new QTreeWidgetItem(m_outline);
        groupItem->setData(0, kGroupRole, g);
        groupItem->setData(0, kRecordRole, -1);
        if (!group.isEmpty()) {
            groupItem->setIcon(NameColumn, iconOf(*group.first()));
            groupItem->setText(NameColumn, group.first()->name);
            const AMAppItem& bundle = *group.first();
            if (bundle.isInstallerItem() && (!bundle.alsoRemoves.isEmpty() || !bundle.removalKnown)) {
                // The note comes before the records, so where there is one, record 0 is child 1 of
                // the group.
                auto* note = new QTreeWidgetItem(groupItem);
                note->setData(0, kGroupRole, g);
                note->setData(0, kRecordRole, -2);
                note->setText(NameColumn,
                              bundle.removalKnown
                                  ? QStringLiteral("卸载“%1”将同时删除这些软件包：%2")
                                        .arg(bundle.name, bundle.alsoRemoves.join(QStringLiteral("、")))
                                  : QStringLiteral("无法确定卸载“%1”会同时删除哪些软件包").arg(bundle.name));
                note->setForeground(NameColumn, AppAppearance::color(AppAppearance::Tone::Danger));
                note->setToolTip(NameColumn, note->text(NameColumn));
            }
        }
        for (int r = 0; r < group.size(); ++r) {
            auto* row = new QTreeWidgetItem(groupItem);
            row->setData(0, kGroupRole, g);
            row->setData(0, kRecordRole, r);
            row->setIcon(NameColumn, iconOf(*group[r]));
            row->setText(NameColumn, group[r]->name);
            row->setToolTip(NameColumn, group[r]->path());
        }
        if (g == 0)
            groupItem->setExpanded(true);
    }
    redraw();
}

// Compares pointers, not contents: two records of the same path are ticked independently.
bool AMRelatedFilesWindowController::isTicked(const AMAppItemPtr& item) const
{
    return std::find(m_selectDeletePath.begin(), m_selectDeletePath.end(), item) != m_selectDeletePath.end();
}

QTreeWidgetItem* AMRelatedFilesWindowController::groupRow(int group) const
{
    return m_outline->topLevelItem(group);
}

// Searches by the stored index instead of the child position, which a note row shifts by one. A
// group or record that does not exist gives null.
QTreeWidgetItem* AMRelatedFilesWindowController::recordRow(int group, int record) const
{
    QTreeWidgetItem* g = groupRow(group);
    for (int i = 0; g && i < g->childCount(); ++i) {
        if (g->child(i)->data(0, kRecordRole).toInt() == record)
            return g->child(i);
    }
    return nullptr;
}

QString AMRelatedFilesWindowController::checkBoxImage(QTreeWidgetItem* row) const
{
    const int g = row->data(0, kGroupRole).toInt();
    const int r = row->data(0, kRecordRole).toInt();
    const QList<AMAppItemPtr>& group = m_allRelaltedFiles.at(g);
    if (r >= 0)
        return isTicked(group.at(r)) ? QStringLiteral("checkbox-checked") : QStringLiteral("checkbox-unsel");
    if (r == -2)
        return {};
    const auto ticked =
        std::count_if(group.begin(), group.end(), [this](const AMAppItemPtr& i) { return isTicked(i); });
    // Tested before the comparison with the group's size, or an empty group (0 of 0) would show as
    // checked. With three records, one or two ticks give the half-checked box.
    if (ticked == 0)
        return QStringLiteral("checkbox-unsel");
    return ticked == group.size() ? QStringLiteral("checkbox-checked")
                                  : QStringLiteral("checkbox-halfchecked");
}

QString AMRelatedFilesWindowController::sizeText(QTreeWidgetItem* row) const
{
    const int g = row->data(0, kGroupRole).toInt();
    const int r = row->data(0, kRecordRole).toInt();
    const QList<AMAppItemPtr>& group = m_allRelaltedFiles.at(g);
    if (r >= 0)
        return group.at(r)->size;
    if (r == -2)
        return {};
    // A group's sum covers all its records, ticked or not, unlike the summary in redraw. It is
    // read back from the size texts, so it is no finer than they are.
    quint64 sum = 0;
    for (const AMAppItemPtr& i : group)
        sum += CommUti::volSpaceFromString(i->size);
    return CommUti::convertVolSpace(sum);
}

// Refreshes every row, since a tick on a record also changes its group's box and a tick on a group
// changes its records.
void AMRelatedFilesWindowController::redraw()
{
    for (int g = 0; g < m_outline->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_outline->topLevelItem(g);
        QList<QTreeWidgetItem*> rows{group};
        for (int i = 0; i < group->childCount(); ++i)
            rows << group->child(i);
        for (QTreeWidgetItem* row : rows) {
            const QString image = checkBoxImage(row);
            row->setIcon(CheckBoxColumn, image.isEmpty() ? QIcon() : ImageLib::icon(image));
            row->setText(SizeColumn, sizeText(row));
            row->setTextAlignment(SizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    m_uninstall->setEnabled(!m_selectDeletePath.isEmpty());
    quint64 bytes = 0;
    for (const AMAppItemPtr& record : std::as_const(m_selectDeletePath))
        bytes += CommUti::volSpaceFromString(record->size);
    m_summary->setText(RemovalSummary::concerns(m_selectDeletePath.size(), bytes));
}

void AMRelatedFilesWindowController::clickCheckBox(QTreeWidgetItem* row)
{
    if (!row)
        return;
    // selectRemoveLanguage works on the current row, so the clicked one has to become current
    // first.
    m_outline->setCurrentItem(row);
    selectRemoveLanguage();
}

// On a group row the missing ticks are added unless all are set: with two of three ticked, one
// click ticks the third and the next unticks all three. A note row changes nothing. New ticks go
// to the end of m_selectDeletePath, and the remover is given the records in that order.
void AMRelatedFilesWindowController::selectRemoveLanguage()
{
    QTreeWidgetItem* row = m_outline->currentItem();
    if (!row)
        return;
    const int g = row->data(0, kGroupRole).toInt();
    const int r = row->data(0, kRecordRole).toInt();
    const QList<AMAppItemPtr>& group = m_allRelaltedFiles.at(g);
    if (r == -1) {
        const bool all =
            std::all_of(group.begin(), group.end(), [this](const AMAppItemPtr& i) { return isTicked(i); });
        for (const AMAppItemPtr& record : group) {
            if (all)
                m_selectDeletePath.removeAll(record);
            else if (!isTicked(record))
                m_selectDeletePath.append(record);
        }
    } else if (r >= 0) {
        const AMAppItemPtr& record = group.at(r);
        if (isTicked(record))
            m_selectDeletePath.removeAll(record);
        else
            m_selectDeletePath.append(record);
    }
    redraw();
}

// accept only closes the dialog; doRemove then runs on the same object. With this as the timer's
// context, destroying the dialog during the pause cancels the removal.
void AMRelatedFilesWindowController::clickedDeleteBtn()
{
    accept();
    QTimer::singleShot(m_removeDelayMs, this, &AMRelatedFilesWindowController::doRemove);
}

void AMRelatedFilesWindowController::doRemove()
{
    m_isFail = false;
    if (m_selectDeletePath.isEmpty())
        return;
    if (!m_deleteExecutor) {
        m_deleteExecutor = std::make_unique<UninstallRemover>();
        m_deleteExecutor->setDelegate(this);
        m_deleteExecutor->setMovesToTrash(m_toTrash);
    }
    m_selectedRelatedFiles = m_selectDeletePath;
    m_deleteExecutor->executeDelete(m_selectedRelatedFiles);
    // Opening the window after the work has started loses no report: they are queued to this
    // thread and run only once control is back in the event loop, with the counters reset.
    showProgress();
}

void AMRelatedFilesWindowController::showProgress()
{
    m_deleteCount = 0;
    m_totalSize = 0;
    m_allSelectCount = int(m_selectedRelatedFiles.size());
    delete m_uninstallPWC;
    m_uninstallPWC = new UninstallProgressWindowController(parentWidget());
    connect(m_uninstallPWC, &UninstallProgressWindowController::ended, this,
            &AMRelatedFilesWindowController::uninstallEnd);
    m_uninstallPWC->setWindowModality(Qt::ApplicationModal);
    m_uninstallPWC->open();
}

// May be called outside the UI thread, so it only queues. The cast holds because executeDelete was
// given AMAppItem records; the lambda's shared pointer keeps the record alive until it runs.
void AMRelatedFilesWindowController::deleteRelatedFile(const std::shared_ptr<DeletableItem>& item)
{
    auto record = std::static_pointer_cast<AMAppItem>(item);
    QMetaObject::invokeMethod(
        this, [this, record] { recordProcessed(record, true); }, Qt::QueuedConnection);
}

void AMRelatedFilesWindowController::deleteRelatedFileFail(const std::shared_ptr<DeletableItem>& item)
{
    auto record = std::static_pointer_cast<AMAppItem>(item);
    QMetaObject::invokeMethod(
        this, [this, record] { recordProcessed(record, false); }, Qt::QueuedConnection);
}

// Failures count as progress too, so the run reaches 100 even when nothing could be removed; only
// removed records add to m_totalSize.
void AMRelatedFilesWindowController::recordProcessed(const AMAppItemPtr& item, bool removed)
{
    // A report that arrives after uninstallEnd finds no window and is ignored.
    if (!m_uninstallPWC)
        return;
    ++m_deleteCount;
    if (removed)
        m_totalSize += CommUti::volSpaceFromString(item->size);
    else
        m_isFail = true;
    // Integer division rounds down, so 100 comes only with the last record: three records give 33,
    // 66 and 100.
    const int percent = m_allSelectCount > 0 ? m_deleteCount * 100 / m_allSelectCount : 100;
    if (percent >= 100 && m_toTrash)
        m_uninstallPWC->changeTrashLabel(CommUti::convertVolSpace(m_totalSize), m_isFail);
    else if (percent >= 100)
        m_uninstallPWC->changeLabel(CommUti::convertVolSpace(m_totalSize));
    m_uninstallPWC->changeProgressValue(percent, item->path());
    emit recordReported(percent);
    if (percent >= 100)
        emit removalFinished();
}

void AMRelatedFilesWindowController::uninstallEnd()
{
    m_selectDeletePath.clear();
    m_selectedRelatedFiles.clear();
    m_allRelaltedFiles.clear();
    m_outline->clear();
    if (m_uninstallPWC) {
        // Deferred, because this runs inside the window's own ended signal and the sender must
        // survive until that returns.
        m_uninstallPWC->deleteLater();
        m_uninstallPWC = nullptr;
    }
    if (m_delegate)
        m_delegate();
    done(QDialog::Accepted);
}

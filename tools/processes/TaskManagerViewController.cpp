/*
 * Fills the list of running applications and the band of CPU, memory and disk temperature
 * readings, and quits the ticked applications. Slow reads run in the background as two separate
 * steps, one that lists applications and one that samples the load on each timer tick; their
 * watchers hand the results back to this object, which alone changes rows and labels. The sample
 * step can carry an application list too, used merely to notice a changed count. After a change of
 * rows or ticks, changeSelectAllButton brings the buttons in line.
 */
#include "tools/processes/TaskManagerViewController.h"

#include "base/Log.h"
#include "base/WorkPool.h"
#include "monitor/GetSystemInfo.h"
#include "platform/Platform.h"
#include "tools/disk/CSMARTAttribute.h"
#include "widgets/AppAppearance.h"
#include "widgets/AppButtons.h"
#include "widgets/GuiUtils.h"
#include "widgets/HistoryGraph.h"
#include "widgets/ImageLib.h"
#include "widgets/ListTable.h"
#include "widgets/SelectAllButton.h"
#include "widgets/AfterFirstFrame.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <cstring>

namespace {

QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// One reading of the top band: a caption over a large value.
QLabel* addReading(QHBoxLayout* band, const QString& caption, const QString& objectName,
                   const SampleHistory* history = nullptr)
{
    auto* box = new QVBoxLayout;
    box->setSpacing(4);
    auto* value = new QLabel(QStringLiteral("--"));
    value->setObjectName(objectName);
    value->setFont(pixelFont(30));
    value->setAlignment(Qt::AlignCenter);
    AppAppearance::setSheet(value, QStringLiteral("color: {secondary};"));
    auto* title = new QLabel(caption);
    title->setFont(pixelFont(13));
    title->setAlignment(Qt::AlignCenter);
    AppAppearance::setSheet(title, QStringLiteral("color: {secondary};"));
    box->addWidget(value);
    box->addWidget(title);
    if (history) {
        auto* graph = new HistoryGraph(history, AppAppearance::Tone::GraphCpu);
        // buildView finds the graph again by this name: cpuLabel gives cpuLabelGraph.
        graph->setObjectName(objectName + QStringLiteral("Graph"));
        graph->setFixedSize(150, 30);
        box->addWidget(graph, 0, Qt::AlignHCenter);
    } else {
        // 34 is the graph's height of 30 plus the box spacing of 4 above it.
        box->addSpacing(34); // keeps the three readings on one line
    }
    band->addLayout(box, 1);
    return value;
}

} // namespace

TaskManagerViewController::TaskManagerViewController(QWidget* parent)
    : QObject(parent), m_model(new TaskManagerModel(this))
{
    m_view = buildView(parent);
    connect(&m_listStep, &QFutureWatcherBase::finished, this, [this] {
        const bool onlyWhenCountChanged = m_listStepOnlyWhenCountChanged;
        applyApplications(m_listStep.result(), onlyWhenCountChanged);
        // The flag is cleared before the call, so however many builds were asked for during the
        // step, one more runs.
        if (std::exchange(m_listStepAgain, false))
            getAllProcess(false);
    });
    connect(&m_sampleStep, &QFutureWatcherBase::finished, this, &TaskManagerViewController::finishSampleStep);

    m_cpuCount = m_cpuMonitor.getNumCPUs();
    m_closeButton->setEnabled(false);
    AfterFirstFrame::run(this, [this] {
        getAllProcess(false);
        updateSysStat(false);
    });
    m_timer.setInterval(kCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &TaskManagerViewController::changeCpuAndMemory);
    m_timer.start();
    m_temTimer.setInterval(kTemperatureMs);
    connect(&m_temTimer, &QTimer::timeout, this, &TaskManagerViewController::setiTemperature);
    m_temTimer.start();
}

TaskManagerViewController::~TaskManagerViewController()
{
    // Background steps read the platform services: let them end before anything goes away.
    m_listStep.waitForFinished();
    // This step also holds plain pointers to m_cpuMonitor and m_memoryMonitor, so it must end
    // while these members still exist.
    m_sampleStep.waitForFinished();
}

QWidget* TaskManagerViewController::buildView(QWidget* parent)
{
    auto* view = new QWidget(parent);
    view->setObjectName(QStringLiteral("TaskManagerViewController"));
    auto* layout = new QVBoxLayout(view);
    layout->setContentsMargins(30, 24, 30, 20);
    layout->setSpacing(16);

    auto* band = new QHBoxLayout;
    m_cpuLabel = addReading(band, QStringLiteral("CPU"), QStringLiteral("cpuLabel"), &m_cpuHistory);
    m_memoryLabel = addReading(band, QStringLiteral("内存"), QStringLiteral("memoryLabel"), &m_memoryHistory);
    m_temperatureLabel = addReading(band, QStringLiteral("硬盘温度"), QStringLiteral("temperatureLabel"));
    layout->addLayout(band);
    // addReading creates its widgets without a parent. They become children of view when the band
    // joins its layout, so this search has to come after addLayout.
    m_cpuGraph = view->findChild<HistoryGraph*>(QStringLiteral("cpuLabelGraph"));
    m_memoryGraph = view->findChild<HistoryGraph*>(QStringLiteral("memoryLabelGraph"));

    m_table = new QTableView(view);
    m_table->setObjectName(QStringLiteral("processTable"));
    m_table->setModel(m_model);
    // Quitting asks nothing first, so Delete is not bound to it: a stray key must not end work.
    setUpListTable(m_table, 32, TaskManagerModel::ChcekBox);
    QHeaderView* header = m_table->horizontalHeader();
    // The system's order until a column is chosen.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    // Switching sorting on sorts at once by the header's indicator, so the indicator has to be
    // cleared before this.
    m_table->setSortingEnabled(true);
    header->setSectionResizeMode(TaskManagerModel::ChcekBox, QHeaderView::Fixed);
    header->resizeSection(TaskManagerModel::ChcekBox, 40);
    header->setSectionResizeMode(TaskManagerModel::Name, QHeaderView::Stretch);
    header->setSectionResizeMode(TaskManagerModel::Size, QHeaderView::Fixed);
    header->resizeSection(TaskManagerModel::Size, 140);
    // The select-all box sits on the check-box column's header.
    m_selectAll = new SelectAllButton(header);
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    placeSelectAll(m_selectAll, m_table, TaskManagerModel::ChcekBox);
    connect(m_selectAll, &QAbstractButton::clicked, this, &TaskManagerViewController::setAllSelectOrNoSelect);
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == TaskManagerModel::ChcekBox)
            changeCloseButtonState(index.row());
    });
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    m_refreshButton = new QPushButton(view);
    m_refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_refreshButton->setIcon(ImageLib::icon(QStringLiteral("btn_refresh")));
    m_refreshButton->setIconSize(QSize(24, 24));
    m_refreshButton->setFlat(true);
    m_refreshButton->setCursor(Qt::PointingHandCursor);
    m_refreshButton->setToolTip(QStringLiteral("刷新"));
    connect(m_refreshButton, &QPushButton::clicked, this, &TaskManagerViewController::refButtonAction);
    m_closeButton = AppButtons::primary(QStringLiteral("加速"), view);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    connect(m_closeButton, &QPushButton::clicked, this, &TaskManagerViewController::closeButtonAction);
    bottom->addWidget(m_refreshButton);
    bottom->addStretch(1);
    bottom->addWidget(m_closeButton);
    layout->addLayout(bottom);
    return view;
}

// The limit itself still gets the normal tone: 50.0 is not over 50. setPercent repeats the
// comparison, so both have to change together.
QColor TaskManagerViewController::percentColor(float percent)
{
    return AppAppearance::color(percent > 50.0f ? AppAppearance::Tone::Danger : AppAppearance::Tone::AccentText);
}

void TaskManagerViewController::setPercent(QLabel* label, float percent)
{
    label->setText(QString::asprintf("%.1f%%", double(percent)));
    // A palette, not a style sheet: this runs every 3 s for the life of the program, and an
    // unchanged palette is ignored by the widget.
    AppAppearance::setTextTone(label,
                               percent > 50.0f ? AppAppearance::Tone::Danger : AppAppearance::Tone::AccentText);
}

// Starts a listing in the background; the watcher's handler in the constructor passes the result
// to applyApplications. One listing runs at a time: a mere check asked for meanwhile is dropped,
// whereas a full build is remembered.
void TaskManagerViewController::getAllProcess(bool onlyWhenCountChanged)
{
    if (m_listStep.isRunning()) {
        // A full build asked for while a check runs is done right after it.
        m_listStepAgain = m_listStepAgain || !onlyWhenCountChanged;
        return;
    }
    m_listStepOnlyWhenCountChanged = onlyWhenCountChanged;
    m_listStep.setFuture(QtConcurrent::run(
        longWorkPool(), [] { return platform::current().workspace().launchedApplications(); }));
}

// Merges the listing into the rows: an application is recognised by its process ID, known rows
// keep their tick and their data, and new ones are added ticked. A check with an unchanged count
// leaves the model alone: with 10 applications listed, one of them the product, and 9 rows,
// nothing but listUpdated() happens.
void TaskManagerViewController::applyApplications(const QList<platform::RunningApp>& apps,
                                                  bool onlyWhenCountChanged)
{
    const qint64 self = QCoreApplication::applicationPid();
    // The product is kept out of the list, so that it cannot be ticked and quit from its own
    // window.
    auto isProduct = [&](const platform::RunningApp& a) {
        return a.pid == self || a.name == kProductName;
    };
    if (onlyWhenCountChanged) {
        // Only a change in the number of applications (the product aside) rebuilds the list.
        const auto others =
            std::count_if(apps.begin(), apps.end(), [&](const auto& a) { return !isProduct(a); });
        if (others == m_model->rows().size()) {
            emit listUpdated();
            return;
        }
    }
    QList<TaskManagerInfo> rows = m_model->rows();
    QSet<qint32> known;
    for (const TaskManagerInfo& r : rows)
        known.insert(r.pID);
    for (const platform::RunningApp& a : apps) {
        if (known.contains(qint32(a.pid)) || isProduct(a))
            continue;
        TaskManagerInfo info;
        info.app = a;
        info.name = a.name;
        info.pID = qint32(a.pid);
        info.memSize = float(a.residentBytes);
        info.bIsSelected = true;
        // Entered at once, so a process ID that occurs twice in the listing gives one row.
        known.insert(info.pID);
        rows.append(info);
    }
    m_model->setRows(rows);
    changeSelectAllButton();
    emit listUpdated();
}

void TaskManagerViewController::changeCpuAndMemory()
{
    updateSysStat(true);
}

void TaskManagerViewController::refButtonAction()
{
    // applyApplications adds rows and removes none, so the list is emptied first. Ended
    // applications vanish this way, and the rows come back ticked.
    m_model->setRows({});
    changeSelectAllButton();
    getAllProcess(false);
}

// Derives the header box and the quit button from the ticks, and has to run after each change of
// rows or ticks. No ticks, an empty list included, give state 0; all ticked give 1; some, such as
// 3 of 5, give 2.
void TaskManagerViewController::changeSelectAllButton()
{
    const qsizetype k = m_model->selectedCount(), n = m_model->rows().size();
    if (k > 0) {
        m_closeButton->setEnabled(true);
        m_selectAllButSt = k == n ? 1 : 2;
        m_selectAll->setState(k == n ? TriStateSelection::State::All : TriStateSelection::State::Some);
    } else {
        m_selectAllButSt = 0;
        m_selectAll->setState(TriStateSelection::State::None);
        m_closeButton->setEnabled(false);
    }
}

void TaskManagerViewController::changeCloseButtonState(int row)
{
    if (row < 0 || row >= m_model->rows().size())
        return;
    m_model->setSelected(row, !m_model->rows().at(row).bIsSelected);
    changeSelectAllButton();
}

void TaskManagerViewController::setAllSelectOrNoSelect()
{
    if (m_model->rows().isEmpty())
        return; // nothing to tick
    // From none or some ticked a click ticks all; from all ticked it clears them. With 3 of 5
    // ticked, the first click gives 5 and the next 0.
    const bool selectAll = m_selectAllButSt != 1;
    m_model->setAllSelected(selectAll);
    changeSelectAllButton();
}

void TaskManagerViewController::closeButtonAction()
{
    m_closeButton->setEnabled(false);
    platform::Workspace& workspace = platform::current().workspace();
    QList<TaskManagerInfo> kept;
    for (const TaskManagerInfo& r : m_model->rows()) {
        if (!r.bIsSelected) {
            kept.append(r);
            continue;
        }
        // Dropped either way: an application that survived is listed again by the next check.
        if (const int rc = workspace.forceQuit(r.app))
            blog("--kill process error ---::%d %@", r.pID, QString::fromLocal8Bit(std::strerror(rc)));
    }
    m_model->setRows(kept);
    changeSelectAllButton();
}

// Takes the samples in the background and hands them to finishSampleStep as one value. A call
// during a running step is dropped, not queued: the next timer tick takes a fresh sample. With one
// step at a time, the two monitors are not read by two steps at once.
void TaskManagerViewController::updateSysStat(bool checkApplications)
{
    if (m_sampleStep.isRunning())
        return; // the previous step is still out
    // One step and one hand-over for all three readings: it runs every 3 s for the life of the
    // program.
    m_sampleStep.setFuture(QtConcurrent::run(
        longWorkPool(), [cpu = &m_cpuMonitor, memory = &m_memoryMonitor, checkApplications] {
            Sample s;
            s.cpu = cpu->monitorCPU();
            s.memory = memory->usagePercent();
            if (checkApplications)
                s.applications = platform::current().workspace().launchedApplications();
            return s;
        }));
}

void TaskManagerViewController::finishSampleStep()
{
    const Sample sample = m_sampleStep.result();
    const auto& records = sample.cpu;
    // A processor count that differs is adopted and no load is shown for this step: going from 8
    // records to 6 sets m_cpuCount to 6, and the label and history keep their last value until a
    // later step.
    if (records && !records->isEmpty() && records->size() != qsizetype(m_cpuCount)) {
        m_cpuCount = unsigned(records->size()); // processors came or went: measure from the next step
    } else if (records) {
        if (const auto load = GetSystemInfo::cpuLoadPercent(*records, m_cpuCount)) {
            setPercent(m_cpuLabel, *load);
            m_cpuHistory.append(*load);
        }
    }
    m_memoryInfo = sample.memory;
    const float percent = GetSystemInfo::memoryPercent(m_memoryInfo);
    // A negative value counts as no reading; the label and the history then stay as they were.
    if (percent >= 0) {
        setPercent(m_memoryLabel, percent);
        m_memoryHistory.append(percent);
    }
    // The graphs were given the addresses of the histories, so a repaint is enough to show the new
    // values. findChild can return null, hence the test.
    for (HistoryGraph* graph : {m_cpuGraph, m_memoryGraph})
        if (graph)
            graph->update();
    emit cpuUpdated();
    // A whole build started meanwhile (a refresh) lists everything anyway.
    if (sample.applications && !m_listStep.isRunning())
        applyApplications(*sample.applications, true);
}

// Runs on its own timer, so the label reads "--" until the first tick. That tick creates the
// attribute object and points it at disk0; later ticks reuse it and just ask for the temperature.
void TaskManagerViewController::setiTemperature()
{
    if (!m_smartAttribute) {
        m_smartAttribute = std::make_unique<CSMARTAttribute>();
        m_smartAttribute->GetSmartAttribute(QStringLiteral("disk0"));
    }
    m_temperatureLabel->setText(QStringLiteral("%1°").arg(m_smartAttribute->GetTemperature()));
}

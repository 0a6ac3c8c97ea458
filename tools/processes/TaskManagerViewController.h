#pragma once
// The process manager (tool 1): the running applications, machine-wide CPU load and memory use,
// the startup drive's temperature, and force-quitting the ticked applications with "加速".
//
// Lives on the main thread for the life of the process; its timers run from creation on (every
// 3 seconds: CPU, memory and new applications; every 60 seconds: temperature). The application
// list, the CPU load and the memory use are measured on the thread pool and handed back to the
// main thread.

#include "base/SampleHistory.h"
#include "monitor/SSCpuMonitor.h"
#include "monitor/SSMemoryInfo.h"
#include "monitor/SSMemoryMonitor.h"
#include "tools/processes/TaskManagerModel.h"
#include "widgets/ModuleController.h"

#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <memory>

class CSMARTAttribute;
class HistoryGraph;
class QLabel;
class QPushButton;
class QTableView;
class SelectAllButton;

class TaskManagerViewController : public QObject, public ModuleController {
    Q_OBJECT
public:
    static constexpr int kCheckMs = 3000;
    static constexpr int kTemperatureMs = 60 * 1000;
    // The product never lists itself.
    static inline const QString kProductName = QStringLiteral("BrindleMac管家");

    explicit TaskManagerViewController(QWidget* parent = nullptr);
    ~TaskManagerViewController() override;

    QWidget* getView() override { return m_view; }
    const SampleHistory& cpuHistory() const { return m_cpuHistory; }
    const SampleHistory& memoryHistory() const { return m_memoryHistory; }
    int getViewID() const override { return 1; }
    bool isCanClick() override { return true; }

    // The label colour of a percentage: green up to 50, red above.
    static QColor percentColor(float percent);

    // Screen actions and timer steps (public for the tests).
    void refButtonAction();
    void closeButtonAction();
    void setAllSelectOrNoSelect();
    void changeCloseButtonState(int row);
    void changeCpuAndMemory();
    void setiTemperature();

    TaskManagerModel* model() const { return m_model; }
    QTableView* table() const { return m_table; }
    QPushButton* closeButton() const { return m_closeButton; }
    QPushButton* refreshButton() const { return m_refreshButton; }
    SelectAllButton* selectAllButton() const { return m_selectAll; }
    QLabel* cpuLabel() const { return m_cpuLabel; }
    QLabel* memoryLabel() const { return m_memoryLabel; }
    QLabel* temperatureLabel() const { return m_temperatureLabel; }
    int selectAllButSt() const { return m_selectAllButSt; }
    QTimer* checkTimer() { return &m_timer; }
    QTimer* temperatureTimer() { return &m_temTimer; }

signals:
    // A list build has been applied (tests wait for it).
    void listUpdated();
    // A CPU step has been handed back (tests wait for it).
    void cpuUpdated();

private:
    QWidget* buildView(QWidget* parent);
    void getAllProcess(bool onlyWhenCountChanged);
    void applyApplications(const QList<platform::RunningApp>& apps, bool onlyWhenCountChanged);
    // The 3-second step on the pool: CPU and memory, and with checkApplications the application
    // check; handed back in one piece.
    void updateSysStat(bool checkApplications);
    void finishSampleStep();
    void changeSelectAllButton();
    static void setPercent(QLabel* label, float percent);

    QWidget* m_view;
    TaskManagerModel* m_model;
    QTableView* m_table = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_refreshButton = nullptr;
    SelectAllButton* m_selectAll = nullptr;
    QLabel* m_cpuLabel = nullptr;
    QLabel* m_memoryLabel = nullptr;
    QLabel* m_temperatureLabel = nullptr;

    SSCpuMonitor m_cpuMonitor;
    SSMemoryMonitor m_memoryMonitor; // used by one step at a time
    SSMemoryInfo m_memoryInfo;
    // The last minutes of both readings, drawn under them.
    SampleHistory m_cpuHistory;
    SampleHistory m_memoryHistory;
    HistoryGraph* m_cpuGraph = nullptr;
    HistoryGraph* m_memoryGraph = nullptr;
    unsigned m_cpuCount = 0;
    int m_selectAllButSt = 0; // 0 none ticked, 1 all, 2 some
    std::unique_ptr<CSMARTAttribute> m_smartAttribute;
    QTimer m_timer;
    QTimer m_temTimer;
    QFutureWatcher<QList<platform::RunningApp>> m_listStep;
    bool m_listStepOnlyWhenCountChanged = false;
    bool m_listStepAgain = false;
    struct Sample {
        std::optional<QVector<SSCpuMonitor::Load>> cpu;
        SSMemoryInfo memory;
        std::optional<QList<platform::RunningApp>> applications;
    };
    QFutureWatcher<Sample> m_sampleStep;
};

#pragma once
// The process-wide sampler of the live readings: CPU load, memory use, battery charge and state,
// as the texts the menu-bar panel shows. Lives on the main thread; getInfo() is called there,
// the CPU step runs on the thread pool and hands its result back. A text is null until it has
// a value and keeps its last value when a cycle cannot measure it.

#include "base/SampleHistory.h"
#include "monitor/SSCpuMonitor.h"
#include "monitor/SSMemoryInfo.h"
#include "monitor/SSMemoryMonitor.h"

#include <QObject>
#include <QString>

#include <optional>
#include <thread>

class GetSystemInfo : public QObject {
    Q_OBJECT
public:
    // The shared sampler, created on first use (main thread) and kept for the life of the process.
    static GetSystemInfo* shareInstall();

    explicit GetSystemInfo(QObject* parent = nullptr);
    ~GetSystemInfo() override;

    // One sampling cycle: CPU and memory (asynchronous), then battery (synchronous).
    void getInfo();

    QString cpuB() const { return m_cpuB; }
    QString memoryB() const { return m_memoryB; }
    QString batteryB() const { return m_batteryB; }
    QString batteryT() const { return m_batteryT; }
    SSMemoryInfo memoryInfo() const { return m_memoryInfo; }
    unsigned cpuCount() const { return m_cpuCount; }
    // The readings of the last minutes, for the panel's graphs.
    const SampleHistory& cpuHistory() const { return m_cpuHistory; }
    const SampleHistory& memoryHistory() const { return m_memoryHistory; }

    // The mean of user + system over the processors in percent, clamped to 0..100;
    // none when the records do not cover cpuCount processors.
    static std::optional<float> cpuLoadPercent(const QVector<SSCpuMonitor::Load>& records, unsigned cpuCount);
    // "%.1f%%" of cpuLoadPercent; null when there is none.
    static QString cpuLoadText(const QVector<SSCpuMonitor::Load>& records, unsigned cpuCount);
    // used / total in percent, as the panel rounds it; negative when total is 0.
    static float memoryPercent(const SSMemoryInfo& info);

signals:
    // The CPU and memory step of a cycle has landed (the battery texts land within getInfo).
    void sampled();

private:
    void updateSysStat();
    void finishSysStat();
    void getBatteryInfo();

    SSCpuMonitor m_cpuMonitor;
    SSMemoryMonitor m_memoryMonitor;
    SSMemoryInfo m_memoryInfo;
    QString m_cpuB, m_memoryB, m_batteryB, m_batteryT;
    unsigned m_cpuCount = 0;
    SampleHistory m_cpuHistory;
    SampleHistory m_memoryHistory;
    // The CPU step of a cycle runs on a thread of its own (its start orders what it reads); its
    // records come back through the event loop.
    std::thread m_cpuStep;
    bool m_cpuRunning = false;
    std::optional<std::optional<QVector<SSCpuMonitor::Load>>> m_cpuRecords;
};

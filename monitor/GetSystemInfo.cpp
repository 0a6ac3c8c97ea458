#include "monitor/GetSystemInfo.h"

#include "base/Log.h"
#include "monitor/BatteryReportParser.h"
#include "platform/Platform.h"

#include <QtConcurrent>

GetSystemInfo* GetSystemInfo::shareInstall()
{
    static GetSystemInfo* shared = new GetSystemInfo; // lives as long as the process
    return shared;
}

GetSystemInfo::GetSystemInfo(QObject* parent) : QObject(parent), m_cpuCount(m_cpuMonitor.getNumCPUs())
{
    connect(&m_cpuStep, &QFutureWatcherBase::finished, this, &GetSystemInfo::finishSysStat);
}

GetSystemInfo::~GetSystemInfo()
{
    m_cpuStep.waitForFinished();
}

void GetSystemInfo::getInfo()
{
    updateSysStat();
    getBatteryInfo();
}

std::optional<float> GetSystemInfo::cpuLoadPercent(const QVector<SSCpuMonitor::Load>& records,
                                                   unsigned cpuCount)
{
    if (cpuCount == 0 || records.size() != qsizetype(cpuCount))
        return std::nullopt;
    float sum = 0;
    for (const SSCpuMonitor::Load& r : records)
        sum += float(r.user + r.system);
    return qBound(0.0f, sum / float(cpuCount), 1.0f) * 100.0f;
}

QString GetSystemInfo::cpuLoadText(const QVector<SSCpuMonitor::Load>& records, unsigned cpuCount)
{
    const auto load = cpuLoadPercent(records, cpuCount);
    return load ? QString::asprintf("%.1f%%", double(*load)) : QString();
}

float GetSystemInfo::memoryPercent(const SSMemoryInfo& info)
{
    if (info.totalMemory == 0)
        return -1;
    return float(double(info.usedMomory) / double(info.totalMemory) * 100.0);
}

void GetSystemInfo::updateSysStat()
{
    if (m_cpuStep.isRunning()) {
        // The previous cycle's CPU step is still out: this cycle measures memory only.
        finishSysStat();
        return;
    }
    SSCpuMonitor* monitor = &m_cpuMonitor;
    m_cpuStep.setFuture(QtConcurrent::run([monitor] { return monitor->monitorCPU(); }));
}

void GetSystemInfo::finishSysStat()
{
    if (m_cpuStep.isFinished() && m_cpuStep.future().resultCount() > 0) {
        const auto records = m_cpuStep.result();
        if (records && !records->isEmpty() && records->size() != qsizetype(m_cpuCount)) {
            // Processors came or went: count them again and measure from the next cycle.
            m_cpuCount = unsigned(records->size());
        } else if (records) {
            const QString text = cpuLoadText(*records, m_cpuCount);
            if (!text.isNull()) {
                blog("CPU Percentage: %@", text);
                m_cpuB = text;
                m_cpuHistory.append(*cpuLoadPercent(*records, m_cpuCount));
            }
        }
    }
    m_memoryInfo = m_memoryMonitor.usagePercent();
    const float percent = memoryPercent(m_memoryInfo);
    if (percent >= 0) {
        blog("Memory Percentage: %.1f%%", percent);
        m_memoryB = QString::asprintf("%.1f%%", double(percent));
        m_memoryHistory.append(percent);
    }
    emit sampled();
}

void GetSystemInfo::getBatteryInfo()
{
    const QString output = platform::current().powerSource().batteryReport();
    blog("Command Output: %@", output);
    const auto r = BatteryReportParser::parse(output, {m_batteryB, m_batteryT});
    m_batteryB = r.batteryB;
    m_batteryT = r.batteryT;
}

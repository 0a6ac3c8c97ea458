/*
 * Samples CPU load, memory use and battery state, keeping the latest texts and a history of the
 * first two. getInfo starts the CPU measurement on a separate thread, then reads the battery at
 * once; the records are posted back to this object, where finishSysStat turns them into text,
 * measures memory and emits sampled. m_cpuRunning allows one CPU step at a time, so two threads
 * never measure with m_cpuMonitor together.
 */
#include "monitor/GetSystemInfo.h"

#include "base/Log.h"
#include "base/ThreadHandOff.h"
#include "monitor/BatteryReportParser.h"
#include "platform/Platform.h"

#include <utility>

GetSystemInfo* GetSystemInfo::shareInstall()
{
    static GetSystemInfo* shared = new GetSystemInfo; // lives as long as the process
    return shared;
}

// m_cpuMonitor is declared before m_cpuCount, so it is already built when asked for the count.
GetSystemInfo::GetSystemInfo(QObject* parent) : QObject(parent), m_cpuCount(m_cpuMonitor.getNumCPUs()) {}

GetSystemInfo::~GetSystemInfo()
{
    // Its records, if not delivered yet, go with this object.
    if (m_cpuStep.joinable())
        m_cpuStep.join();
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
    // Loads of 0.5 and 0.25 on two processors give 0.75 / 2 = 0.375, so 37.5.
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
    if (m_cpuRunning) {
        // The previous cycle's CPU step is still out: this cycle measures memory only.
        finishSysStat();
        return;
    }
    // Assigning to a thread that is still joinable would terminate the process.
    if (m_cpuStep.joinable())
        m_cpuStep.join(); // ended: it has handed its records over
    m_cpuRunning = true;
    m_cpuStep = std::thread([this] {
        auto records = m_cpuMonitor.monitorCPU();
        handoff::post(this, [this, records = std::move(records)] {
            m_cpuRunning = false;
            m_cpuRecords = records;
            finishSysStat();
        });
    });
}

void GetSystemInfo::finishSysStat()
{
    if (m_cpuRecords) {
        // Emptied on taking, so a memory-only cycle does not add the same load to the history
        // twice.
        const auto records = *std::exchange(m_cpuRecords, std::nullopt);
        if (records && !records->isEmpty() && records->size() != qsizetype(m_cpuCount)) {
            // Processors came or went: count them again and measure from the next cycle.
            m_cpuCount = unsigned(records->size());
        } else if (records) {
            const QString text = cpuLoadText(*records, m_cpuCount);
            // An empty list gives a null text too, and m_cpuB keeps its value.
            if (!text.isNull()) {
                blog("CPU Percentage: %@", text);
                m_cpuB = text;
                m_cpuHistory.append(*cpuLoadPercent(*records, m_cpuCount));
            }
        }
    }
    m_memoryInfo = m_memoryMonitor.usagePercent();
    const float percent = memoryPercent(m_memoryInfo);
    // A total of 0 gives -1, which leaves text and history as they were.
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

#pragma once

#include "platform/HostStatistics.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Processor ticks from <procRoot>/stat, memory from <procRoot>/meminfo and <procRoot>/vmstat.
// No process is started: one cycle is three small reads.
class LinuxHostStatistics : public HostStatistics {
public:
    explicit LinuxHostStatistics(QString procRoot = QStringLiteral("/proc"));
    bool processorLoadInfo(QVector<ProcessorTicks>* ticks) const override;
    MemoryCounters memoryCounters() const override;

    // The per-processor "cpuN" lines of /proc/stat: user and nice as they are, irq and softirq
    // count as system, iowait as idle; steal is time the processor was not ours and is left out.
    // False when there is no processor line or a line is malformed.
    static bool parseProcStat(const QByteArray& text, QVector<ProcessorTicks>* ticks);
    // /proc/meminfo (kB values) and /proc/vmstat (may be empty) in pages of pageSize bytes.
    static MemoryCounters parseMemory(const QByteArray& meminfo, const QByteArray& vmstat, quint64 pageSize);

private:
    QByteArray m_statPath, m_meminfoPath, m_vmstatPath;
};

} // namespace platform

#pragma once
// Measures memory use from the host's page counters. An instance keeps the last good values,
// so a failed read repeats the previous sample; use one instance from one thread at a time.

#include "monitor/SSMemoryInfo.h"
#include "platform/HostStatistics.h"

class SSMemoryMonitor {
public:
    // A new sample measured now.
    SSMemoryInfo usagePercent();

    // The sample the counters give (pure).
    static SSMemoryInfo memoryInfo(quint64 pagesize, quint64 totalMemory,
                                   const platform::VmStatistics& vmstat);

private:
    quint64 m_pagesize = 4096;
    quint64 m_totalMemory = 0;
    platform::VmStatistics m_vmstat;
};

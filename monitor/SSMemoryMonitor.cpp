/*
 * Turns the host's page counts into byte counts. usagePercent refreshes the kept values, each only
 * if its counter was read, and passes them to memoryInfo, which keeps no state; the result is in
 * bytes, not percent.
 */
#include "monitor/SSMemoryMonitor.h"

#include "base/Log.h"
#include "platform/Platform.h"

SSMemoryInfo SSMemoryMonitor::memoryInfo(quint64 pagesize, quint64 totalMemory,
                                         const platform::VmStatistics& vm)
{
    SSMemoryInfo info;
    info.totalMemory = totalMemory;
    info.freeMemory = quint64(vm.freeCount) * pagesize;
    info.wiredMemory = quint64(vm.wireCount) * pagesize;
    info.activeMemory = quint64(vm.activeCount) * pagesize;
    info.inactiveMemory = quint64(vm.inactiveCount) * pagesize;
    // Counters read a moment apart can add up to more than the total: never wrap below zero.
    const quint64 unused = info.freeMemory + info.inactiveMemory;
    // With total 16, free 6 and inactive 4, used is 6; with free 10 and inactive 7 it is 0.
    info.usedMomory = totalMemory > unused ? totalMemory - unused : 0;
    info.pageIn = quint64(vm.pageins) * pagesize;
    info.pageOut = quint64(vm.pageouts) * pagesize;
    info.virtualMemory = quint64(vm.faults) * pagesize;
    return info;
}

SSMemoryInfo SSMemoryMonitor::usagePercent()
{
    const platform::MemoryCounters counters = platform::current().hostStatistics().memoryCounters();
    // A page size of 0 would zero the byte counts, so the last good one, at first 4096, stays.
    if (counters.pageSize && *counters.pageSize > 0)
        m_pagesize = *counters.pageSize;
    if (counters.physicalMemory)
        m_totalMemory = *counters.physicalMemory;
    if (counters.vm)
        m_vmstat = *counters.vm;
    else
        blog("host_statistics failed");
    return memoryInfo(m_pagesize, m_totalMemory, m_vmstat);
}

#pragma once
// The host's processor tick counters and virtual-memory counters, in the shapes of the Mach host
// statistics the samplers were written against. Implementations keep no state between calls and
// may be called from any thread.

#include <QVector>
#include <QtGlobal>

#include <optional>

namespace platform {

// Ticks one processor spent in each state since boot, in the Mach order; the counters wrap.
struct ProcessorTicks {
    quint32 user = 0;
    quint32 system = 0;
    quint32 idle = 0;
    quint32 nice = 0;
};

// The 15 counters of the host virtual-memory statistics, in page units, in the Mach order.
struct VmStatistics {
    quint32 freeCount = 0;
    quint32 activeCount = 0;
    quint32 inactiveCount = 0;
    quint32 wireCount = 0;
    quint32 zeroFillCount = 0;
    quint32 reactivations = 0;
    quint32 pageins = 0;
    quint32 pageouts = 0;
    quint32 faults = 0;
    quint32 cowFaults = 0;
    quint32 lookups = 0;
    quint32 hits = 0;
    quint32 purgeableCount = 0;
    quint32 purges = 0;
    quint32 speculativeCount = 0;
};

// What one memory query found; a value that could not be read is absent.
struct MemoryCounters {
    std::optional<quint64> pageSize;       // bytes
    std::optional<quint64> physicalMemory; // bytes
    std::optional<VmStatistics> vm;
};

class HostStatistics {
public:
    virtual ~HostStatistics() = default;
    // One entry per processor; false when the counters cannot be read.
    virtual bool processorLoadInfo(QVector<ProcessorTicks>* ticks) const = 0;
    virtual MemoryCounters memoryCounters() const = 0;
};

} // namespace platform

/*
 * Turns running tick counters into load shares by subtracting the stored sample from a fresh one.
 * monitorCPU locks, queries, compares and stores, in that order; the first sample only fills the
 * table.
 */
#include "monitor/SSCpuMonitor.h"

#include "platform/Platform.h"

#include <QMutex>

namespace {

// The fields are used only with the mutex held; primed tells a real sample from an empty or
// resized table.
struct PreviousSample {
    QMutex mutex;
    qsizetype processorCount = 0;
    QVector<platform::ProcessorTicks> ticks;
    bool primed = false;
};

PreviousSample& previousSample()
{
    static PreviousSample sample;
    return sample;
}

} // namespace

QVector<SSCpuMonitor::Load> SSCpuMonitor::loadBetween(const QVector<platform::ProcessorTicks>& previous,
                                                      const QVector<platform::ProcessorTicks>& current)
{
    QVector<Load> out;
    const qsizetype n = qMin(previous.size(), current.size());
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        // The cast keeps the difference modulo 2^32: from 4294967290 to 10 gives 16 ticks.
        const double user = quint32(current[i].user - previous[i].user);
        const double system = quint32(current[i].system - previous[i].system);
        const double idle = quint32(current[i].idle - previous[i].idle);
        const double nice = quint32(current[i].nice - previous[i].nice);
        double total = user + nice + system + idle;
        // When no tick has passed, dividing by 1 gives loads of 0 instead of 0/0.
        if (total == 0)
            total = 1;
        // With user 30, nice 10, system 20 and idle 140 the total is 200, giving 0.2 and 0.1.
        out.append({(user + nice) / total, system / total});
    }
    return out;
}

std::optional<QVector<SSCpuMonitor::Load>> SSCpuMonitor::monitorCPU()
{
    PreviousSample& prev = previousSample();
    QMutexLocker lock(&prev.mutex);
    QVector<platform::ProcessorTicks> now;
    // A failed read leaves the table alone, so the next good one covers the longer interval.
    if (!platform::current().hostStatistics().processorLoadInfo(&now) || now.isEmpty())
        return std::nullopt;
    if (now.size() != prev.processorCount) {
        prev.processorCount = now.size();
        prev.ticks.resize(now.size());
        prev.primed = false;
    }
    if (!prev.primed) {
        prev.primed = true;
        prev.ticks = now;
        return QVector<Load>();
    }
    QVector<Load> loads = loadBetween(prev.ticks, now);
    prev.ticks = now;
    return loads;
}

unsigned SSCpuMonitor::getNumCPUs() const
{
    QVector<platform::ProcessorTicks> now;
    if (!platform::current().hostStatistics().processorLoadInfo(&now))
        return 0;
    return unsigned(now.size());
}

void SSCpuMonitor::resetPreviousSample()
{
    PreviousSample& prev = previousSample();
    QMutexLocker lock(&prev.mutex);
    // A count of 0 differs from that of any non-empty sample, so the next call primes again.
    prev.processorCount = 0;
    prev.ticks.clear();
    prev.primed = false;
}

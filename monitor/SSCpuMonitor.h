#pragma once
// Per-processor load since the previous sample. The previous sample is one table shared by every
// monitor in the process (the menu-bar sampler and the process manager), so each sample covers
// the time since the last one taken by anyone. Safe to call from any thread: the query, the
// differences and the table update happen under one lock, so two callers never difference
// against each other's half-written table.

#include "platform/HostStatistics.h"

#include <QVector>

#include <optional>

class SSCpuMonitor {
public:
    // One processor's share of time spent, 0..1, over the interval.
    struct Load {
        double user = 0; // user and nice
        double system = 0;
    };

    // One record per processor; an empty list on the first call and on the first call after the
    // processor count changed (nothing to compare with yet); none when the counters cannot be read.
    std::optional<QVector<Load>> monitorCPU();
    // The processor count of a fresh query; 0 when the query fails.
    unsigned getNumCPUs() const;

    // The loads between two samples of the same processors; counters are differenced on 32 bits
    // so a counter that wrapped still gives the right interval.
    static QVector<Load> loadBetween(const QVector<platform::ProcessorTicks>& previous,
                                     const QVector<platform::ProcessorTicks>& current);
    // Forgets the shared previous sample (tests).
    static void resetPreviousSample();
};

#pragma once
// One memory sample: byte counts, zero until measured. A plain value, copied freely.

#include <QtGlobal>

struct SSMemoryInfo {
    quint64 totalMemory = 0;
    quint64 freeMemory = 0;
    quint64 wiredMemory = 0;
    quint64 activeMemory = 0;
    quint64 inactiveMemory = 0;
    quint64 usedMomory = 0; // total - free - inactive: whatever is neither free nor inactive is used
    quint64 pageIn = 0;
    quint64 pageOut = 0;
    quint64 virtualMemory = 0; // faults x page size
};

// Fuzz target: /proc/meminfo and /proc/vmstat, read together (the input holds both, cut at a NUL byte).

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxHostStatistics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QList<QByteArray> parts = fuzz::split(data, size, 2);
    for (quint64 pageSize : {quint64(4096), quint64(65536), quint64(0)})
        (void)platform::LinuxHostStatistics::parseMemory(parts[0], parts[1], pageSize);
    return 0;
}

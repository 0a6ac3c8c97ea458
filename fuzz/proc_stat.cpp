// Fuzz target: /proc/stat (processor ticks) and /proc/PID/stat (one process).

#include "fuzz/FuzzSupport.h"
#include "platform/linux/LinuxHostStatistics.h"
#include "platform/linux/LinuxWorkspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // One input goes to both parsers, since each must take text that is not in its format. The
    // results are dropped: only a crash or a sanitizer report counts as a finding.
    fuzz::setUp();
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    QVector<platform::ProcessorTicks> ticks;
    (void)platform::LinuxHostStatistics::parseProcStat(text, &ticks);
    platform::LinuxWorkspace::Process process;
    (void)platform::LinuxWorkspace::parseStat(text, &process);
    return 0;
}

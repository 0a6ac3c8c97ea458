/*
 * Turns the text of the kernel's stat, meminfo and vmstat files into processor ticks and memory
 * counters. The const methods read the files and pass the text to static parsers, which touch no
 * files themselves. Both parsers walk the text through forEachLine, parseMemory by way of
 * forEachField. Nothing but the paths is kept between calls.
 */
#include "platform/linux/LinuxHostStatistics.h"

#include "platform/linux/SysFile.h"

#include <unistd.h>

namespace platform {
namespace {

// Hands each line over as [p, eol).
template <typename F> void forEachLine(const QByteArray& text, F&& f)
{
    const char* p = text.constData();
    const char* end = p + text.size();
    while (p < end) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', size_t(end - p)));
        // A last line without a newline is still handed over.
        if (!eol)
            eol = end;
        // The callback ends the walk early by returning false.
        if (!f(p, eol))
            return;
        p = eol + 1;
    }
}

// Splits "name: value ..." / "name value" lines and hands each name and first number over.
template <typename F> void forEachField(const QByteArray& text, F&& f)
{
    // "MemFree:   8192 kB" yields the name "MemFree" and 8192; the unit is ignored. A line with no
    // number after its name is not reported, so a callback can tell a missing value from 0.
    forEachLine(text, [&](const char* p, const char* eol) {
        const char* sep = p;
        while (sep < eol && *sep != ':' && *sep != ' ')
            ++sep;
        const QByteArrayView name(p, sep - p);
        const char* q = sep;
        while (q < eol && (*q == ':' || *q == ' '))
            ++q;
        quint64 value = 0;
        bool any = false;
        while (q < eol && *q >= '0' && *q <= '9') {
            value = value * 10 + quint64(*q - '0');
            any = true;
            ++q;
        }
        if (any)
            f(name, value);
        return true;
    });
}

} // namespace

LinuxHostStatistics::LinuxHostStatistics(QString procRoot)
    : m_statPath((procRoot + QStringLiteral("/stat")).toLocal8Bit()),
      m_meminfoPath((procRoot + QStringLiteral("/meminfo")).toLocal8Bit()),
      m_vmstatPath((procRoot + QStringLiteral("/vmstat")).toLocal8Bit())
{
}

bool LinuxHostStatistics::parseProcStat(const QByteArray& text, QVector<ProcessorTicks>* ticks)
{
    ticks->clear();
    bool malformed = false;
    forEachLine(text, [&](const char* p, const char* eol) {
        // "cpuN user nice system idle iowait irq softirq steal ..." ("cpu " is the sum: skipped).
        if (eol - p <= 3 || p[0] != 'c' || p[1] != 'p' || p[2] != 'u' || p[3] < '0' || p[3] > '9')
            return true;
        const char* q = p + 3;
        while (q < eol && *q >= '0' && *q <= '9')
            ++q;
        // Starts at zero, so a line with only the first four counters counts iowait, irq and
        // softirq as 0.
        quint64 v[7] = {};
        int n = 0;
        // Stopping after seven numbers is what leaves out steal and anything behind it.
        while (n < 7) {
            while (q < eol && *q == ' ')
                ++q;
            if (q >= eol || *q < '0' || *q > '9')
                break;
            quint64 x = 0;
            while (q < eol && *q >= '0' && *q <= '9')
                x = x * 10 + quint64(*q++ - '0');
            v[n++] = x;
        }
        if (n < 4) {
            malformed = true;
            return false;
        }
        // Counters are kept on 32 bits like the Mach ones; the samplers difference them with wrap-around.
        ticks->append({quint32(v[0]), quint32(v[2] + v[5] + v[6]), quint32(v[3] + v[4]), quint32(v[1])});
        return true;
    });
    // Processors parsed before the bad line are dropped too, so the caller gets all of them or
    // none.
    if (malformed)
        ticks->clear();
    return !ticks->isEmpty();
}

bool LinuxHostStatistics::processorLoadInfo(QVector<ProcessorTicks>* ticks) const
{
    const auto text = SysFile::read(m_statPath);
    if (!text) {
        // Emptied on failure as well, so ticks from an earlier call cannot pass for new ones.
        ticks->clear();
        return false;
    }
    return parseProcStat(*text, ticks);
}

MemoryCounters LinuxHostStatistics::parseMemory(const QByteArray& meminfo, const QByteArray& vmstat, quint64 pageSize)
{
    MemoryCounters out;
    // The page size is a divisor below, so zero returns the default counters.
    if (pageSize == 0)
        return out;
    out.pageSize = pageSize;
    std::optional<quint64> total, free, active, inactive, unevictable;
    forEachField(meminfo, [&](QByteArrayView name, quint64 kb) {
        const quint64 bytes = kb * 1024;
        // Names are compared whole: "Active(anon)" is a different name and does not overwrite
        // "Active".
        if (name == "MemTotal")
            total = bytes;
        else if (name == "MemFree")
            free = bytes;
        else if (name == "Active")
            active = bytes;
        else if (name == "Inactive")
            inactive = bytes;
        else if (name == "Unevictable")
            unevictable = bytes;
    });
    if (total && *total > 0)
        out.physicalMemory = total;
    // Without free or inactive memory, vm is left unset while the physical size found above is
    // kept. Missing active or unevictable values merely count as 0.
    if (!free || !inactive)
        return out;
    VmStatistics vm;
    // 8192 kB is 8388608 bytes, or 2048 pages of 4096.
    vm.freeCount = quint32(*free / pageSize);
    vm.activeCount = quint32(active.value_or(0) / pageSize);
    vm.inactiveCount = quint32(*inactive / pageSize);
    vm.wireCount = quint32(unevictable.value_or(0) / pageSize);
    forEachField(vmstat, [&](QByteArrayView name, quint64 value) {
        if (name == "pgpgin") // kB read from disk
            vm.pageins = quint32(value * 1024 / pageSize);
        else if (name == "pgpgout")
            vm.pageouts = quint32(value * 1024 / pageSize);
        else if (name == "pgfault")
            vm.faults = quint32(value);
        else if (name == "pgactivate")
            vm.reactivations = quint32(value);
    });
    out.vm = vm;
    return out;
}

MemoryCounters LinuxHostStatistics::memoryCounters() const
{
    // sysconf returns -1 on failure, hence the tests for a positive value before each use.
    const long pageSize = sysconf(_SC_PAGESIZE);
    const auto meminfo = SysFile::read(m_meminfoPath);
    if (!meminfo) {
        MemoryCounters out;
        if (pageSize > 0)
            out.pageSize = quint64(pageSize);
        return out;
    }
    // An unreadable vmstat is passed as empty text: the paging counters are then not filled in,
    // but the memory sizes still are.
    return parseMemory(*meminfo, SysFile::read(m_vmstatPath).value_or(QByteArray()),
                       pageSize > 0 ? quint64(pageSize) : 4096);
}

} // namespace platform

/*
 * Checks how the text of Linux's /proc files becomes tick and memory counters. The static parsers
 * get their text directly, while LinuxHostStatistics objects read the same kind of text from a
 * temporary folder given as their root. Sizes are converted to pages, the unit of the counters.
 * Input that cannot be read gives false or an unset value, not a zero that would pass for a
 * reading.
 */
#include "platform/linux/LinuxHostStatistics.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using platform::LinuxHostStatistics;

TEST(LinuxHostStatistics, ProcStatPerProcessorLines)
{
    QVector<platform::ProcessorTicks> t;
    // The first line sums up the processors and is skipped, so index 0 is cpu0. A line needs four
    // columns; cpu1 has no more, and the later ones then add nothing.
    ASSERT_TRUE(LinuxHostStatistics::parseProcStat("cpu  9 9 9 9 9 9 9 9 0 0\n"
                                                   "cpu0 10 2 30 400 5 6 7 8 0 0\n"
                                                   "cpu1 1 0 1 100\n"
                                                   "intr 1 2 3\n",
                                                   &t));
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0].user, 10u);
    EXPECT_EQ(t[0].nice, 2u);
    // 30 + 6 + 7 = 43; the 8 in the next column goes into neither system nor idle.
    EXPECT_EQ(t[0].system, 30u + 6 + 7); // irq and softirq are system time
    EXPECT_EQ(t[0].idle, 400u + 5);      // iowait is idle time
    EXPECT_EQ(t[1].idle, 100u);
    // Counters beyond 32 bits keep their low bits, as the wrap-around differences expect.
    ASSERT_TRUE(LinuxHostStatistics::parseProcStat("cpu0 4294967306 0 0 0\n", &t));
    // 4294967306 is 2^32 + 10, so 10 remains.
    EXPECT_EQ(t[0].user, 10u);

    for (const char* bad : {"", "cpu  1 2 3 4\n", "cpu0 1 2\n", "cpu0 x y z w\n", "intr 5\n"})
        EXPECT_FALSE(LinuxHostStatistics::parseProcStat(bad, &t)) << bad;
}

TEST(LinuxHostStatistics, FixtureProcTree)
{
    QTemporaryDir proc;
    TestEnv::writeFile(proc.path() + "/stat", "cpu  1 1 1 1\ncpu0 100 0 0 0\ncpu1 0 0 0 100\n");
    TestEnv::writeFile(proc.path() + "/meminfo", "MemTotal:       16777216 kB\n"
                                                 "MemFree:         2097152 kB\n"
                                                 "MemAvailable:    9000000 kB\n"
                                                 "Active:          3000000 kB\n"
                                                 "Inactive:        4194304 kB\n"
                                                 "Unevictable:        4096 kB\n");
    TestEnv::writeFile(proc.path() + "/vmstat", "pgpgin 8\npgpgout 4\npgfault 77\n");
    const LinuxHostStatistics stats(proc.path());
    QVector<platform::ProcessorTicks> t;
    ASSERT_TRUE(stats.processorLoadInfo(&t));
    EXPECT_EQ(t.size(), 2);
    const platform::MemoryCounters m = stats.memoryCounters();
    ASSERT_TRUE(m.pageSize && m.physicalMemory && m.vm);
    // The page size comes from the machine, so the expected counts are derived from it. With
    // 4096-byte pages, 2,097,152 kB free are 524,288 pages, and the 8 kB of pgpgin are 2.
    const quint64 page = *m.pageSize;
    EXPECT_EQ(*m.physicalMemory, 16ull << 30);
    EXPECT_EQ(m.vm->freeCount, (2ull << 30) / page);
    EXPECT_EQ(m.vm->inactiveCount, (4ull << 30) / page);
    EXPECT_EQ(m.vm->wireCount, 4096ull * 1024 / page);
    EXPECT_EQ(m.vm->pageins, 8ull * 1024 / page);
    EXPECT_EQ(m.vm->faults, 77u);

    // Files that vanished or lost their lines: nothing is made up.
    QTemporaryDir gone;
    EXPECT_FALSE(LinuxHostStatistics(gone.path()).processorLoadInfo(&t));
    const auto none = LinuxHostStatistics(gone.path()).memoryCounters();
    EXPECT_FALSE(none.physicalMemory || none.vm);
    // A total without the free and inactive amounts stays usable, but vm is unset; zeros there
    // would make all memory look used.
    const auto partial = LinuxHostStatistics::parseMemory("MemTotal: 100 kB\n", "", 4096);
    EXPECT_TRUE(partial.physicalMemory && !partial.vm);
}

} // namespace

/*
 * Checks the way from raw processor and memory counters to the percentages shown, with the
 * counters set by hand in a fake platform. A CPU load is the difference between two samples, and
 * the earlier one is shared by the SSCpuMonitor objects, so the tests that sample reset it first
 * and the first call only primes it. Memory needs a single reading. GetSystemInfo joins both with
 * the battery and announces CPU and memory through its sampled signal, so counters are set before
 * getInfo() and the results read after the signal.
 */
#include "base/Log.h"
#include "monitor/GetSystemInfo.h"
#include "monitor/SSCpuMonitor.h"
#include "monitor/SSMemoryMonitor.h"
#include "tests/support/FakePlatform.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using platform::ProcessorTicks;

// Resets the shared sample before each test; otherwise the first call would measure against the
// counters of the previous test instead of priming.
class CpuMonitor : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = fake::installPlatform();
        SSCpuMonitor::resetPreviousSample();
    }
    fake::Installed fakes;
};

TEST_F(CpuMonitor, FirstCallPrimesThenLoadsCoverTheIntervalSinceAnyCaller)
{
    SSCpuMonitor a, b;
    // The values stand in the order user, system, idle, nice, which differs from the order in
    // /proc/stat.
    fakes.hostStatistics->ticks = {{100, 100, 100, 0}, {0, 0, 1000, 0}};
    ASSERT_TRUE(a.monitorCPU().has_value());
    EXPECT_TRUE(a.monitorCPU()->isEmpty() == false); // second call: unchanged counters
    // Processor 0 fully busy (user 30 + nice 20 + system 50), processor 1 idle.
    fakes.hostStatistics->ticks = {{130, 150, 100, 20}, {0, 0, 1100, 0}};
    const auto loads = b.monitorCPU(); // another monitor sees the interval since a's call
    ASSERT_TRUE(loads && loads->size() == 2);
    // Nice time counts as user time: (30 + 20) / 100 is 0.5, and system is 50 / 100. The text
    // below averages the processors: (1.0 + 0.0) / 2 gives 50.0%.
    EXPECT_DOUBLE_EQ((*loads)[0].user, 0.5);
    EXPECT_DOUBLE_EQ((*loads)[0].system, 0.5);
    EXPECT_DOUBLE_EQ((*loads)[1].user + (*loads)[1].system, 0.0);
    EXPECT_EQ(GetSystemInfo::cpuLoadText(*loads, 2), "50.0%");
}

TEST_F(CpuMonitor, EdgeCasesOfTheTickTable)
{
    SSCpuMonitor m;
    // No ticks are set yet, so the query fails and there is no value at all. An empty list means
    // something else: the query worked, but there is no earlier sample to compare with.
    EXPECT_FALSE(m.monitorCPU().has_value()) << "a failed query gives none";
    fakes.hostStatistics->ticks = {{5, 5, 5, 5}};
    EXPECT_TRUE(m.monitorCPU()->isEmpty()) << "first call";
    const auto same = m.monitorCPU();
    ASSERT_EQ(same->size(), 1);
    EXPECT_EQ((*same)[0].user, 0.0) << "no movement: total counts as 1";
    EXPECT_EQ((*same)[0].system, 0.0);
    // Two processors cannot be paired with a sample of one, so this call primes again.
    fakes.hostStatistics->ticks = {{5, 5, 5, 5}, {1, 1, 1, 1}};
    EXPECT_TRUE(m.monitorCPU()->isEmpty()) << "processor count changed";
    EXPECT_EQ(m.getNumCPUs(), 2u);
}

TEST(CpuLoad, CountersThatWrapStillGiveTheInterval)
{
    // Unsigned 32-bit subtraction carries over the wrap: 0x10 - 0xFFFFFFF0 is 0x20, or 32, and
    // 0x20 - 0xFFFFFF00 is 0x120, or 288. The load is 32 / 320 = 0.1.
    const QVector<ProcessorTicks> before{{0xFFFFFFF0u, 0, 0xFFFFFF00u, 0}};
    const QVector<ProcessorTicks> after{{0x10u, 0, 0x20u, 0}}; // user +0x20, idle +0x120
    const auto loads = SSCpuMonitor::loadBetween(before, after);
    ASSERT_EQ(loads.size(), 1);
    EXPECT_DOUBLE_EQ(loads[0].user, 32.0 / (32 + 288));
}

TEST(CpuLoad, TextNeedsOneRecordPerProcessorAndIsClamped)
{
    // A null text means not measured, which differs from a measured "0.0%". One record for two
    // processors is not averaged either.
    EXPECT_TRUE(GetSystemInfo::cpuLoadText({}, 2).isNull());
    EXPECT_TRUE(GetSystemInfo::cpuLoadText({{0.5, 0.1}}, 2).isNull());
    EXPECT_EQ(GetSystemInfo::cpuLoadText({{0.9, 0.3}}, 1), "100.0%");
    EXPECT_EQ(GetSystemInfo::cpuLoadText({{0.1, 0.025}}, 1), "12.5%");
}

TEST(MemoryMonitor, UsedIsTotalLessFreeAndInactive)
{
    auto fakes = fake::installPlatform();
    platform::VmStatistics vm;
    const quint64 gib = 1ull << 30;
    // Counts are in pages. 16 GiB less 2 free and 4 inactive leaves 10 used, and 10 / 16 is 62.5%.
    // The 10 page-ins become 10 * 4096 = 40,960 bytes.
    vm.freeCount = quint32(2 * gib / 4096);
    vm.inactiveCount = quint32(4 * gib / 4096);
    vm.pageins = 10;
    fakes.hostStatistics->memory = {4096, 16 * gib, vm};
    SSMemoryMonitor m;
    const SSMemoryInfo info = m.usagePercent();
    EXPECT_EQ(info.totalMemory, 16 * gib);
    EXPECT_EQ(info.usedMomory, 10 * gib);
    EXPECT_EQ(info.pageIn, 40960u);
    EXPECT_FLOAT_EQ(GetSystemInfo::memoryPercent(info), 62.5f);

    // A failed statistics read logs and repeats the previous counters.
    Log::Capture log;
    fakes.hostStatistics->memory.vm.reset();
    EXPECT_EQ(m.usagePercent().usedMomory, 10 * gib);
    EXPECT_TRUE(log.contains("host_statistics failed"));
}

TEST(MemoryMonitor, CountersAboveTheTotalNeverWrap)
{
    platform::VmStatistics vm;
    vm.freeCount = 3;
    vm.inactiveCount = 3;
    // Six free and inactive pages against a total of five: a plain unsigned subtraction would give
    // a huge number, so used memory stops at 0.
    EXPECT_EQ(SSMemoryMonitor::memoryInfo(4096, 4096 * 5, vm).usedMomory, 0u);
    EXPECT_LT(GetSystemInfo::memoryPercent(SSMemoryInfo{}), 0) << "no total: no percentage";
}

TEST(GetSystemInfoCycle, CpuTextFromTheSecondCycleMemoryAndBatteryFromTheFirst)
{
    auto fakes = fake::installPlatform();
    // This test does not use the fixture, so it has to clear the shared sample itself.
    SSCpuMonitor::resetPreviousSample();
    fakes.hostStatistics->ticks = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    platform::VmStatistics vm;
    vm.freeCount = 1;
    fakes.hostStatistics->memory = {4096, 4096 * 4, vm};
    fakes.powerSource->report = "Now drawing from 'AC Power'\n";
    Log::Capture log;
    GetSystemInfo info;
    EXPECT_EQ(info.cpuCount(), 2u);
    // The spy must exist before getInfo() runs, or an early signal would be missed.
    QSignalSpy sampled(&info, &GetSystemInfo::sampled);
    info.getInfo();
    EXPECT_EQ(info.batteryB(), "100"); // the battery step is synchronous
    EXPECT_EQ(info.batteryT(), "Mac Mini");
    ASSERT_TRUE(sampled.wait(5000));
    EXPECT_TRUE(info.cpuB().isNull());
    EXPECT_EQ(info.memoryB(), "75.0%");

    fakes.hostStatistics->ticks = {{100, 0, 0, 0}, {0, 0, 100, 0}};
    info.getInfo();
    ASSERT_TRUE(sampled.wait(5000));
    EXPECT_EQ(info.cpuB(), "50.0%");
    EXPECT_TRUE(log.contains("CPU Percentage: 50.0%"));
    EXPECT_TRUE(log.contains("Memory Percentage: 75.0%"));
    EXPECT_TRUE(log.contains("Command Output: Now drawing from 'AC Power'\n"));

    // A processor goes offline: one cycle without a CPU text, then measured again.
    fakes.hostStatistics->ticks = {{200, 0, 0, 0}};
    info.getInfo();
    ASSERT_TRUE(sampled.wait(5000));
    // The smaller table gives no load in this cycle, and cpuB keeps the text of the cycle before
    // instead of becoming null.
    EXPECT_EQ(info.cpuB(), "50.0%");
    fakes.hostStatistics->ticks = {{300, 0, 100, 0}};
    info.getInfo();
    ASSERT_TRUE(sampled.wait(5000));
    EXPECT_EQ(info.cpuCount(), 1u);
    EXPECT_EQ(info.cpuB(), "50.0%");
    fakes.hostStatistics->ticks = {{400, 0, 100, 0}};
    info.getInfo();
    ASSERT_TRUE(sampled.wait(5000));
    // The last interval is user time only: 300 to 400, with idle unchanged at 100. Of the five
    // cycles, each adds a memory value but only two add a CPU value, so a text that merely stayed
    // in cpuB is not recorded again.
    EXPECT_EQ(info.cpuB(), "100.0%");

    // The graphs' history holds what was measured, and nothing for the cycles that only primed.
    EXPECT_EQ(info.cpuHistory().values(), (QList<float>{50, 100}));
    EXPECT_EQ(info.memoryHistory().values(), (QList<float>(5, 75)));
}

} // namespace

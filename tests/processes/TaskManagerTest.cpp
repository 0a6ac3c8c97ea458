/*
 * Drives a TaskManagerViewController against fake platform services and checks the rows, ticks,
 * header state and labels it ends up with. A fixture test first fills the fake workspace or
 * statistics, then calls start(), which stops the timers and waits for the first asynchronous
 * results, and after that steps the controller with check(). The fakes are shared state: changing
 * them between steps is how a test plays out applications starting, ending or using the processor.
 * The colour test needs no fixture, because percentColor() is static.
 */
#include "base/Log.h"
#include "monitor/SSCpuMonitor.h"
#include "tests/support/FakePlatform.h"
#include "tools/processes/TaskManagerViewController.h"
#include "widgets/SelectAllButton.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// The light look's green of text.
const QColor kGreen(0x2E, 0x85, 0x29);

platform::RunningApp app(const QString& name, qint64 pid, qint64 rss = 0)
{
    platform::RunningApp a;
    a.name = name;
    a.pid = pid;
    a.executablePath = "/usr/bin/" + name;
    a.residentBytes = rss;
    // Derived from the pid, so instances with the same name still differ in start time: pid 12
    // gives 120 and pid 13 gives 130.
    a.startTime = quint64(pid) * 10;
    return a;
}

class ProcessManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        fakes = fake::installPlatform();
        // The previous sample outlives a test; without the reset the first reading would be a
        // difference against ticks left by an earlier one.
        SSCpuMonitor::resetPreviousSample();
        fakes.hostStatistics->ticks = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    }
    // A controller whose first list build has landed; its timers are driven by the test.
    std::unique_ptr<TaskManagerViewController> start()
    {
        auto c = std::make_unique<TaskManagerViewController>(&window);
        // Stopped before the waits below run the event loop, so no timed step can slip in between
        // the test's own steps.
        c->checkTimer()->stop();
        c->temperatureTimer()->stop();
        tester = std::make_unique<QAbstractItemModelTester>(c->model(),
                                                             QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy listed(c.get(), &TaskManagerViewController::listUpdated);
        QSignalSpy cpu(c.get(), &TaskManagerViewController::cpuUpdated);
        EXPECT_TRUE(listed.wait(5000));
        // The processor reading may land while the list is still being waited for. The count is
        // checked first because wait() only notices signals that come after it is called.
        EXPECT_TRUE(cpu.count() > 0 || cpu.wait(5000));
        return c;
    }
    // One 3-second step, waited for.
    static void check(TaskManagerViewController* c)
    {
        // Both spies must exist before the step starts, or a signal sent early would be missed.
        QSignalSpy listed(c, &TaskManagerViewController::listUpdated);
        QSignalSpy cpu(c, &TaskManagerViewController::cpuUpdated);
        c->changeCpuAndMemory();
        EXPECT_TRUE(listed.wait(5000));
        EXPECT_TRUE(cpu.count() > 0 || cpu.wait(5000));
    }
    static QStringList names(const TaskManagerViewController& c)
    {
        QStringList out;
        for (const auto& r : c.model()->rows())
            out << r.name + (r.bIsSelected ? "+" : "-");
        return out;
    }
    fake::Installed fakes;
    QWidget window; // holds the screens' views, as the main window does
    // Kept in the fixture so that it watches the model through each step of a test, not just the
    // first build. In Warning mode a broken model rule is logged and the test goes on.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ProcessManager, ListsApplicationsTickedNeverItselfAndPicksUpNewOnes)
{
    // Five are launched and three get listed: the second is left out although its pid is not the
    // test's, the third carries the test's own pid, and the two Editors have different pids.
    fakes.workspace->launched = {app("Finder", 10, 2500000), app("BrindleMac管家", 11),
                                 app("brindlemac", QCoreApplication::applicationPid()), app("Editor", 12),
                                 app("Editor", 13)};
    auto c = start();
    EXPECT_EQ(names(*c), (QStringList{"Finder+", "Editor+", "Editor+"})) << "two instances, two rows";
    // Sizes use decimal units: 2500000 bytes are 2.50 MB.
    EXPECT_EQ(c->model()->data(c->model()->index(0, TaskManagerModel::Size), Qt::DisplayRole), "2.50 MB");
    // The header state is 1 with all rows ticked, 2 with some and 0 with none.
    EXPECT_EQ(c->selectAllButSt(), 1);
    EXPECT_TRUE(c->closeButton()->isEnabled());

    c->changeCloseButtonState(0);
    // The count grows, so the check rebuilds the list. Finder must keep its missing tick through
    // that, while the newcomer arrives ticked at the end.
    fakes.workspace->launched.append(app("Mail.app", 14));
    check(c.get());
    EXPECT_EQ(names(*c), (QStringList{"Finder-", "Editor+", "Editor+", "Mail.app+"}));
    // Only the displayed text drops the ".app" suffix; the row itself keeps the full name.
    EXPECT_EQ(c->model()->data(c->model()->index(3, TaskManagerModel::Name), Qt::DisplayRole), "Mail");

    // Same number of applications: no rebuild, an ended one stays until refreshed.
    fakes.workspace->launched.removeAt(0);
    fakes.workspace->launched.append(app("Other", 15));
    check(c.get());
    EXPECT_EQ(c->model()->rows().size(), 4);
    QSignalSpy listed(c.get(), &TaskManagerViewController::listUpdated);
    c->refButtonAction();
    ASSERT_TRUE(listed.wait(5000));
    EXPECT_EQ(names(*c), (QStringList{"Editor+", "Editor+", "Mail.app+", "Other+"}));
}

TEST_F(ProcessManager, HeaderFollowsTheTickedRows)
{
    fakes.workspace->launched = {app("A", 10), app("B", 11), app("C", 12), app("D", 13)};
    auto c = start();
    c->changeCloseButtonState(0);
    c->changeCloseButtonState(2);
    EXPECT_EQ(c->selectAllButSt(), 2);
    EXPECT_EQ(c->selectAllButton()->imageName(), "checkbox-halfchecked");
    // From a mixed state the button ticks all rows; only from all ticked does it untick them.
    c->setAllSelectOrNoSelect();
    EXPECT_EQ(names(*c), (QStringList{"A+", "B+", "C+", "D+"}));
    EXPECT_EQ(c->selectAllButton()->imageName(), "checkbox-checked");
    c->setAllSelectOrNoSelect();
    EXPECT_EQ(names(*c), (QStringList{"A-", "B-", "C-", "D-"}));
    EXPECT_EQ(c->selectAllButSt(), 0);
    EXPECT_FALSE(c->closeButton()->isEnabled());
}

TEST_F(ProcessManager, SpeedUpKillsTheTickedRowsOnlyAndDropsThem)
{
    fakes.workspace->launched = {app("A", 10), app("B", 11), app("C", 12)};
    auto c = start();
    c->changeCloseButtonState(1);
    // Each kill is made to fail, to show that the rows are dropped without regard to the result.
    fakes.workspace->forceQuitResult = EPERM;
    Log::Capture log;
    c->closeButtonAction();
    EXPECT_EQ(fakes.workspace->forceQuitPids, (QList<qint64>{10, 12}));
    EXPECT_EQ(names(*c), QStringList{"B-"});
    EXPECT_FALSE(c->closeButton()->isEnabled());
    EXPECT_TRUE(log.contains(QString("--kill process error ---::10 %1").arg(strerror(EPERM))));

    // Still running: the next check lists them again, ticked.
    check(c.get());
    // One row is left against three running applications, so the counts differ and the list is
    // rebuilt: B keeps its place and state, A and C are appended as new.
    EXPECT_EQ(names(*c), (QStringList{"B-", "A+", "C+"}));
}

TEST_F(ProcessManager, LabelsShowLoadMemoryAndTemperature)
{
    platform::VmStatistics vm;
    vm.freeCount = 2;
    vm.inactiveCount = 2;
    // Eight pages of 4096 bytes, of which 2 free and 2 inactive count as available: 4 of 8 gives
    // 50.0%.
    fakes.hostStatistics->memory = {4096, 4096 * 8, vm};
    auto c = start();
    EXPECT_EQ(c->memoryLabel()->text(), "50.0%");
    EXPECT_EQ(c->cpuLabel()->text(), "--") << "the first sample only primes";
    // Against the zero ticks from SetUp() each entry grows by 100, of which 60 count as load.
    fakes.hostStatistics->ticks = {{60, 0, 40, 0}, {60, 0, 40, 0}};
    check(c.get());
    EXPECT_EQ(c->cpuLabel()->text(), "60.0%");
    ASSERT_EQ(c->cpuHistory().size(), 1) << "the graph under the label gets the reading";
    EXPECT_NEAR(c->cpuHistory().values()[0], 60, 0.01);
    // Memory needs no earlier sample, so it was recorded at the start as well as at this check.
    EXPECT_EQ(c->memoryHistory().size(), 2);
    EXPECT_EQ(c->cpuLabel()->palette().color(QPalette::WindowText), QColor(208, 2, 27));
    EXPECT_EQ(c->memoryLabel()->palette().color(QPalette::WindowText), kGreen);

    c->setiTemperature(); // no drive here: 0
    EXPECT_EQ(c->temperatureLabel()->text(), "0°");
}

TEST(ProcessManagerColour, GreenUpToFiftyRedAbove)
{
    EXPECT_EQ(TaskManagerViewController::percentColor(50.0f), kGreen);
    EXPECT_EQ(TaskManagerViewController::percentColor(50.1f), QColor(208, 2, 27));
    EXPECT_EQ(TaskManagerViewController::percentColor(0.0f), kGreen);
}

} // namespace

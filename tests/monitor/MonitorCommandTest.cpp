/*
 * Runs the stats and smart commands inside the test process and checks their exit status and JSON
 * output. Each test installs a fake platform first, since the commands take their readings from
 * the current one. Status 0 means a reading was made, 1 that there is none for the drive, and 2
 * that the arguments were wrong.
 */
#include "base/Log.h"
#include "platform/linux/LinuxDriveHealth.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestEnv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Declared here by hand, so the parameters must match the definitions or the test will not link.
int runStats(const QStringList& args);
int runSmart(const QStringList& args);

namespace {

struct Result {
    int status;
    QJsonObject json;
};

// Both streams are captured and both captures ended before returning. Messages on stderr stay out
// of the JSON, and output that is no JSON object gives an empty one.
Result run(int (*command)(const QStringList&), const QStringList& args)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command(args);
    const std::string out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return {status, QJsonDocument::fromJson(QByteArray::fromStdString(out)).object()};
}

TEST(MonitorCommand, StatsGivesTheFourReadings)
{
    auto fakes = fake::installPlatform();
    // These counters never move, so the load is 0.0%. For memory, 7 of 8 pages are in use, which
    // is 87.5%.
    fakes.hostStatistics->ticks = {{10, 0, 10, 0}};
    platform::VmStatistics vm;
    vm.freeCount = 1;
    fakes.hostStatistics->memory = {4096, 4096 * 8, vm};
    fakes.powerSource->report = " -InternalBattery-0 (id=0)\t85%; discharging; 4:32 remaining present: true\n";
    const Result r = run(runStats, {"--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.json.value("cpuB").toString(), "0.0%");
    EXPECT_EQ(r.json.value("memoryB").toString(), "87.5%");
    EXPECT_EQ(r.json.value("batteryB").toString(), "85");
    EXPECT_EQ(r.json.value("batteryT").toString(), "剩余4小时32分");
    EXPECT_EQ(run(runStats, {"--bogus"}).status, 2);
}

TEST(MonitorCommand, SmartReportsTheSourceOrWhyThereIsNone)
{
    QTemporaryDir sys;
    TestEnv::writeFile(sys.path() + "/block/nvme0n1/removable", "0\n");
    TestEnv::writeFile(sys.path() + "/block/nvme0n1/device/hwmon0/name", "nvme\n");
    TestEnv::writeFile(sys.path() + "/block/nvme0n1/device/hwmon0/temp1_input", "38000\n");
    TestEnv::writeFile(sys.path() + "/block/vda/removable", "0\n");
    fake::installPlatform();
    // Has to follow installPlatform(), as it changes the drive health of the platform that is then
    // current.
    platform::current().setDriveHealth(std::make_unique<platform::LinuxDriveHealth>(sys.path(), sys.path() + "/dev"));

    Result r = run(runSmart, {"--json"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.json.value("device").toString(), "disk0");
    EXPECT_EQ(r.json.value("systemDevice").toString(), "/dev/nvme0n1");
    // The sensor file holds thousandths of a degree: 38000 is 38.
    EXPECT_EQ(r.json.value("temperature").toInt(), 38);
    EXPECT_EQ(r.json.value("source").toString(), "hwmon");
    EXPECT_FALSE(r.json.contains("reason"));

    r = run(runSmart, {"/dev/vda", "--json"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.json.value("source").toString(), "none");
    // A temperature of 0 is no reading here; the status, the source "none" and the reason say so.
    EXPECT_EQ(r.json.value("temperature").toInt(), 0);
    EXPECT_FALSE(r.json.value("reason").toString().isEmpty());

    // An unknown drive is a missing reading, status 1, while naming two drives is a usage error,
    // status 2.
    EXPECT_EQ(run(runSmart, {"disk7", "--json"}).status, 1);
    EXPECT_EQ(run(runSmart, {"disk0", "disk1"}).status, 2);
}

} // namespace

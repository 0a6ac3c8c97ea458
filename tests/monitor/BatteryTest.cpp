/*
 * Checks how a battery report in pmset's text form becomes a charge and a status text.
 * BatteryReportParser takes the report and the previous values, and gives back the previous value
 * for what it cannot read. The power sources supply such a report: the Linux one composes it from
 * a power_supply folder, the macOS one runs a command and can fall back to another source. The
 * Linux cases pass through the parser as well, so a change in the wording of either side shows up
 * here.
 */
#include "base/Log.h"
#include "monitor/BatteryReportParser.h"
#include "platform/linux/LinuxPowerSource.h"
#include "platform/macos/MacPowerSource.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a two-line report around the part that varies. The first line says 'Battery Power' even
// for the charging cases, so their expected state has to come from the battery's own line.
QString batteryLine(const char* rest)
{
    return QStringLiteral("Now drawing from 'Battery Power'\n -InternalBattery-0 (id=4653155)\t") +
           QString::fromUtf8(rest) + QStringLiteral(" present: true\n");
}

TEST(BatteryReport, EveryRuleOfTheParser)
{
    // A remaining time wins over the state word and loses its leading zero, so 14:05 gives 14
    // hours and 5 minutes. Without an estimate the state word itself is shown, and a charged
    // battery shows its state despite the 0:00. A percentage in a text that is no battery line
    // changes nothing.
    const struct {
        QString output;
        const char* batteryB;
        const char* batteryT;
    } cases[] = {
        {"Now drawing from 'AC Power'\n", "100", "Mac Mini"},
        {batteryLine("85%; discharging; 4:32 remaining"), "85", "剩余4小时32分"},
        {batteryLine("85%; discharging; 14:05 remaining"), "85", "剩余14小时5分"},
        {batteryLine("95%; charging; (no estimate)"), "95", "charging"},
        {batteryLine("60%; charging; 1:15 remaining"), "60", "剩余1小时15分"},
        {batteryLine("97%; discharging; (no estimate)"), "97", "discharging"},
        {batteryLine("80%; AC attached; not charging"), "80", "AC attached"},
        {batteryLine("100%; charged; 0:00 remaining"), "100", "charged"},
        // Nothing recognised: the previous values stay.
        {"", "old", "old state"},
        {"garbage 12% nothing else", "old", "old state"},
        {"Now drawing from 'Battery Power'\n", "old", "old state"},
    };
    for (const auto& c : cases) {
        // The previous values match no real reading, so a field that the parser left alone can be
        // told from one it filled in.
        const auto r = BatteryReportParser::parse(c.output, {"old", "old state"});
        EXPECT_EQ(r.batteryB, c.batteryB) << c.output.toStdString();
        EXPECT_EQ(r.batteryT, QString::fromUtf8(c.batteryT)) << c.output.toStdString();
    }
}

TEST(BatteryReport, StatusWithoutItsPercentageLogsAndKeepsTheCharge)
{
    Log::Capture log;
    // The two results are independent: the state is taken over although the line has no
    // percentage, and the charge keeps its 42.
    const auto r = BatteryReportParser::parse("-InternalBattery-0 charging; (no estimate)", {"42", "x"});
    EXPECT_EQ(r.batteryB, "42");
    EXPECT_EQ(r.batteryT, "charging");
    EXPECT_TRUE(log.contains("No match found."));
    Log::Capture log2;
    BatteryReportParser::parse(batteryLine("85%; discharging; 4:32 remaining"), {});
    EXPECT_TRUE(log2.contains("Battery Percentage: 85%"));
    EXPECT_TRUE(log2.contains("Remaining Time: 4:32"));
}

// A power_supply folder with the given attribute files.
void supply(const QString& root, const QString& name, const QList<QPair<const char*, const char*>>& attrs)
{
    // Sysfs attributes end in a newline, so the value gets one too and the source has to cope with
    // it.
    for (const auto& [key, value] : attrs)
        TestEnv::writeFile(root + '/' + name + '/' + key, QByteArray(value) + '\n');
}

TEST(LinuxPowerSource, SysfsSuppliesReadAsPmsetText)
{
    // The reported capacity goes before the energy counters: 85 is expected where 40,000,000 of
    // 50,000,000 would give 80. Without a capacity the charge counters are used, 970 of 1,000
    // giving 97, and with no rate of discharge there is no time, only the state.
    const struct {
        QList<QPair<QString, QList<QPair<const char*, const char*>>>> supplies;
        const char* batteryB;
        const char* batteryT;
    } cases[] = {
        // A desktop or virtual machine: no supply at all, or mains only.
        {{}, "100", "Mac Mini"},
        {{{"AC", {{"type", "Mains"}, {"online", "1"}}}}, "100", "Mac Mini"},
        // Discharging: 40 Wh left at 10 W gives four hours.
        {{{"AC", {{"type", "Mains"}, {"online", "0"}}},
          {"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"capacity", "85"}, {"energy_now", "40000000"},
                    {"energy_full", "50000000"}, {"power_now", "10000000"}}}},
         "85", "剩余4小时0分"},
        {{{"BAT0", {{"type", "Battery"}, {"status", "Discharging"}, {"charge_now", "970"}, {"charge_full", "1000"}}}},
         "97", "discharging"},
        {{{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "95"}}}},
         "95", "charging"},
        {{{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"status", "Not charging"}, {"capacity", "80"}}}},
         "80", "AC attached"},
        {{{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}},
         "100", "charged"},
        // A wireless mouse's battery is not the machine's.
        {{{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"status", "Discharging"}, {"capacity", "20"}}}},
         "100", "Mac Mini"},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that no supply of an earlier case is read again.
        QTemporaryDir root;
        for (const auto& [name, attrs] : c.supplies)
            supply(root.path(), name, attrs);
        const QString text = platform::LinuxPowerSource(root.path()).batteryReport();
        const auto r = BatteryReportParser::parse(text, {});
        EXPECT_EQ(r.batteryB, c.batteryB) << text.toStdString();
        EXPECT_EQ(r.batteryT, QString::fromUtf8(c.batteryT)) << text.toStdString();
    }
}

TEST(MacPowerSource, RunsPmsetOrFallsBackToTheHost)
{
    QTemporaryDir bin;
    // The script fails unless it is called with "-g batt", so getting its text back also proves
    // the arguments.
    const QString pmset = TestEnv::writeScript(bin.path(), "pmset",
                                               "[ \"$1 $2\" = \"-g batt\" ] || exit 1\n"
                                               "printf \"Now drawing from 'AC Power'\\n\"\n");
    EXPECT_EQ(platform::MacPowerSource(nullptr, pmset).batteryReport(), "Now drawing from 'AC Power'\n");
    QTemporaryDir empty;
    // With the command missing, the fallback answers. Its empty folder has no supplies, which the
    // Linux source reports as mains power.
    platform::MacPowerSource fallback(std::make_unique<platform::LinuxPowerSource>(empty.path()),
                                      bin.path() + "/missing");
    EXPECT_EQ(fallback.batteryReport(), "Now drawing from 'AC Power'\n");
    // With neither command nor fallback the report is empty, a text for which the parser keeps the
    // previous values.
    EXPECT_EQ(platform::MacPowerSource(nullptr, bin.path() + "/missing").batteryReport(), "");
}

} // namespace

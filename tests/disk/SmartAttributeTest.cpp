/*
 * Checks CSMARTAttribute from raw bytes up to its refresh cycle. The parsing tests hand it
 * SmartBlock data directly. The reader tests install a ScriptedHealth in the platform, which
 * records what was asked for and hands out a ScriptedSmart whose return codes the test sets.
 * GetSmartAttribute() finds the drive, enables SMART and does the first read; GetThreaholds() is
 * then called by hand for each refresh. Log lines are checked too, so their wording is part of the
 * tested behaviour.
 */
#include "base/Log.h"
#include "tests/disk/SmartBlock.h"
#include "tests/support/FakePlatform.h"
#include "tools/disk/CSMARTAttribute.h"

#include <QSignalSpy>
#include <cerrno>
#include <gtest/gtest.h>

namespace {

// The raw bytes are little-endian and each id keeps a different part of them. 194 and 190 keep one
// signed byte, so 0xF6 is -10. 9 and 240 keep three bytes, so 0x10, 0x27, 0x00 is 10000. 5 keeps
// two, and the remaining ids four.
TEST(SmartParse, RawReductionsByAttribute)
{
    const struct {
        quint8 id;
        std::array<quint8, 6> raw;
        qint64 kept;
    } cases[] = {
        {194, {0x28, 0x00, 0x14, 0x00, 0x32, 0x00}, 40},
        {194, {0xF6, 0x00, 0x00, 0x00, 0x00, 0x00}, -10},
        {190, {0x80, 0x01, 0, 0, 0, 0}, -128},
        {9, {0x10, 0x27, 0x00, 0x01, 0x00, 0x00}, 10000}, // the fourth byte is dropped
        {240, {1, 2, 3, 4, 5, 6}, 0x030201},
        {5, {0x34, 0x12, 0xFF, 0, 0, 0}, 0x1234},
        {12, {0x0C, 0, 0, 0, 0x09, 0}, 12},
        {12, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0}, -1}, // other ids: signed 32 bits
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSMARTAttribute::reducedRawValue(c.id, c.raw.data()), c.kept) << int(c.id);
}

TEST(SmartParse, PrintSmartKeepsTheThreeAttributesLaterEntriesWin)
{
    fake::installPlatform();
    CSMARTAttribute reader;
    SmartBlock block;
    // Slots 0 and 29 are the first and last of the table. Slots 3 and 4 stay empty, so the parser
    // must step over a zero id instead of stopping there; otherwise the final 194 entry would not
    // replace 30 with 40.
    block.entry(0, 9, {0x10, 0x27, 0, 0, 0, 0})
        .entry(1, 12, {12, 0, 0, 0, 0, 0})
        .entry(2, 194, {30, 0, 0, 0, 0, 0})
        .entry(5, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) // not ours: ignored
        .entry(29, 194, {40, 0, 0, 0, 0, 0});
    Log::Capture log;
    reader.PrintSMART(block.data);
    EXPECT_EQ(reader.GetTemperature(), 40);
    EXPECT_EQ(reader.GetPowerOnHour(), 10000u);
    EXPECT_EQ(reader.GetPowerCycleCount(), 12u);
    EXPECT_TRUE(log.contains("iTemperature begin"));
    EXPECT_TRUE(log.contains("Uptime = 10000, Powercyclecount = 12, iTemperature = 40"));

    // No temperature entry: the previous temperature stays.
    SmartBlock noTemperature;
    noTemperature.entry(0, 9, {1, 0, 0, 0, 0, 0});
    reader.PrintSMART(noTemperature.data);
    EXPECT_EQ(reader.GetTemperature(), 40);
    EXPECT_EQ(reader.GetPowerOnHour(), 1u);
}

// A drive whose answers the test scripts.
struct ScriptedSmart : platform::SmartInterface {
    // Zero means success, anything else is an errno value. The tests change these between reads.
    int enableRc = 0, dataRc = 0, thresholdsRc = 0;
    SmartBlock block;
    int enableOperations() override { return enableRc; }
    int readData(quint8 (&out)[kBlockSize]) override
    {
        // On failure the caller's buffer is left untouched, so a reader that parsed it anyway
        // would not find the scripted values.
        if (dataRc == 0)
            std::memcpy(out, block.data, kBlockSize);
        return dataRc;
    }
    int readThresholds(quint8 (&out)[kBlockSize]) override
    {
        // Filled whatever the result, so only the return code tells the reader that this read
        // failed.
        std::memset(out, 0xAB, kBlockSize);
        return thresholdsRc;
    }
    QString source() const override { return "ata-smart"; }
};

struct ScriptedHealth : platform::DriveHealth {
    // A raw pointer until the first successful lookup, which moves it into the drive's unique_ptr.
    ScriptedSmart* smart = nullptr; // handed out once; null: the drive has no SMART
    bool exists = true;
    QStringList asked;
    std::unique_ptr<platform::SmartDrive> drive(const QString& what)
    {
        asked << what;
        if (!exists)
            return nullptr;
        auto d = std::make_unique<platform::SmartDrive>();
        d->deviceName = "sda";
        d->reason = "no SMART here";
        // The exchange clears the member, so a second lookup cannot give the same object to two
        // owners; it returns a drive without SMART.
        d->smart.reset(std::exchange(smart, nullptr));
        return d;
    }
    std::unique_ptr<platform::SmartDrive> matchBsdName(const QString& n) override { return drive("bsd:" + n); }
    std::unique_ptr<platform::SmartDrive> entryFromPath(const QString& p) override { return drive("path:" + p); }
};

// The platform owns the object. The returned pointer is only for scripting it, and is valid until
// the platform drops it.
ScriptedHealth* installHealth()
{
    fake::installPlatform();
    auto health = std::make_unique<ScriptedHealth>();
    ScriptedHealth* raw = health.get();
    platform::current().setDriveHealth(std::move(health));
    return raw;
}

TEST(SmartReader, NamesReachTheDriveByBsdNameOrPath)
{
    // An empty name means disk0, and the leading r of a raw device name is removed. A name that is
    // not of the diskN form gets /dev/ in front and goes through the path lookup.
    const struct {
        QString name;
        QString asked;
        const char* branchLog;
    } cases[] = {
        {"", "bsd:disk0", "IOServiceGetMatchingService"},
        {"disk1", "bsd:disk1", "IOServiceGetMatchingService"},
        {"rdisk1", "bsd:disk1", "IOServiceGetMatchingService"},
        {"sda", "path:/dev/sda", "IORegistryEntryFromPath"},
    };
    for (const auto& c : cases) {
        // A new object per case, so `asked` holds exactly one lookup.
        ScriptedHealth* health = installHealth();
        health->exists = false;
        Log::Capture log;
        CSMARTAttribute reader;
        reader.GetSmartAttribute(c.name);
        EXPECT_EQ(health->asked, QStringList{c.asked});
        EXPECT_TRUE(log.contains(c.branchLog));
        EXPECT_TRUE(log.contains("Find this device's parent and try again"));
        EXPECT_EQ(reader.GetTemperature(), 0);
        EXPECT_FALSE(reader.isRefreshing());
        EXPECT_EQ(reader.source(), "none");
    }
}

TEST(SmartReader, DriveWithoutSmartStaysAtZero)
{
    // The smart pointer stays null: the drive is found, but has nothing to read, which is a
    // different outcome from no drive at all.
    installHealth();
    Log::Capture log;
    CSMARTAttribute reader;
    reader.GetSmartAttribute("disk0");
    EXPECT_TRUE(log.contains("pathname = /dev/disk0"));
    EXPECT_TRUE(log.contains("Please enable smart!"));
    EXPECT_FALSE(reader.isRefreshing());
    EXPECT_EQ(reader.reason(), "no SMART here");
}

TEST(SmartReader, FirstReadThenRefreshes)
{
    ScriptedHealth* health = installHealth();
    // Owned by the drive once the lookup has run. The test may go on using the pointer because the
    // reader keeps its drive for refreshes.
    auto* smart = new ScriptedSmart;
    smart->block.entry(0, 194, {40, 0, 0, 0, 0, 0}).entry(1, 9, {0x10, 0x27, 0, 0, 0, 0});
    health->smart = smart;
    Log::Capture log;
    CSMARTAttribute reader;
    reader.GetSmartAttribute("disk0");
    EXPECT_EQ(reader.GetTemperature(), 40);
    EXPECT_EQ(reader.GetPowerOnHour(), 10000u);
    EXPECT_TRUE(reader.isRefreshing());
    for (const char* line : {"SMARTEnableDisableOperations enable success", "SMARTReadData success",
                             "SMARTReadDataThresholds success"})
        EXPECT_TRUE(log.contains(line)) << line;

    // A failed data read keeps the old values; a failed thresholds read resets the temperature.
    smart->block = SmartBlock().entry(0, 194, {45, 0, 0, 0, 0, 0});
    // The new block already says 45, but a failed read never delivers it, so 40 remains.
    smart->dataRc = EAGAIN;
    reader.GetThreaholds();
    EXPECT_EQ(reader.GetTemperature(), 40);
    EXPECT_TRUE(log.contains(QString("SMARTReadData failed with %1!").arg(EAGAIN)));
    smart->dataRc = 0;
    reader.GetThreaholds();
    EXPECT_EQ(reader.GetTemperature(), 45);
    // The data read still succeeds here, so the 0 comes from the failed thresholds read that
    // follows it. The hours stay at 10000 because the current block has no entry for id 9.
    smart->thresholdsRc = EIO;
    reader.GetThreaholds();
    EXPECT_EQ(reader.GetTemperature(), 0);
    EXPECT_EQ(reader.GetPowerOnHour(), 10000u);
}

TEST(SmartReader, FailedEnableSkipsTheFirstReadButRefreshes)
{
    ScriptedHealth* health = installHealth();
    auto* smart = new ScriptedSmart;
    smart->enableRc = EAGAIN;
    smart->block.entry(0, 194, {33, 0, 0, 0, 0, 0});
    health->smart = smart;
    Log::Capture log;
    CSMARTAttribute reader;
    reader.GetSmartAttribute();
    EXPECT_TRUE(log.contains(QString("SMARTEnableDisableOperations failed with %1!").arg(EAGAIN)));
    EXPECT_EQ(reader.GetTemperature(), 0);
    EXPECT_TRUE(reader.isRefreshing());
    // enableRc still reports failure, yet 33 arrives: a refresh does not depend on a successful
    // enable.
    reader.GetThreaholds();
    EXPECT_EQ(reader.GetTemperature(), 33);
}

} // namespace

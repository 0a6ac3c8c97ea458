// Fuzz target: the attribute files of a /sys/class/power_supply folder, read into the battery
// report and that report read back. The input holds the attribute values in the order of kFiles,
// cut at NUL bytes.

#include "fuzz/FuzzSupport.h"
#include "monitor/BatteryReportParser.h"
#include "platform/linux/LinuxPowerSource.h"

#include <QFile>

namespace {

const char* const kFiles[] = {
    "type",        "scope",       "online",           "present",          "status",
    "capacity",    "energy_now",  "energy_full",      "power_now",        "charge_now",
    "charge_full", "current_now", "time_to_full_now", "time_to_empty_now"};
constexpr int kCount = int(sizeof kFiles / sizeof *kFiles);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString root = fuzz::scratch() + QStringLiteral("/power_supply");
    const QString folder = root + QStringLiteral("/BAT0/");
    const QList<QByteArray> values = fuzz::split(data, size, kCount);
    for (int i = 0; i < kCount; ++i) {
        const QString path = folder + QLatin1String(kFiles[i]);
        // An empty value stands for a file the kernel does not offer.
        if (values[i].isEmpty())
            QFile::remove(path);
        else
            fuzz::writeFile(path, values[i]);
    }
    const QString report = platform::LinuxPowerSource(root).batteryReport();
    (void)BatteryReportParser::parse(report, BatteryReportParser::Reading{});
    return 0;
}

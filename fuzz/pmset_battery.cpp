// Fuzz target: The battery report text of "pmset -g batt" (and the same shape built on Linux).

#include "fuzz/FuzzSupport.h"
#include "monitor/BatteryReportParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)BatteryReportParser::parse(text, BatteryReportParser::Reading{});
    return 0;
}

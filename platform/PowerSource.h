#pragma once
// The battery report, as the text "pmset -g batt" prints: a line "Now drawing from '...'" and one
// line per battery ("... 85%; discharging; 4:32 remaining present: true"). A machine on mains
// power without a battery reports the first line only. Callable from any thread.

#include <QString>

namespace platform {

class PowerSource {
public:
    virtual ~PowerSource() = default;
    // The report; empty when it cannot be obtained.
    virtual QString batteryReport() const = 0;
};

} // namespace platform

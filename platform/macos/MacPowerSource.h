#pragma once

#include "platform/PowerSource.h"

#include <memory>

namespace platform {

// Runs "/usr/bin/pmset" "-g" "batt" and returns its standard output. Where the program is absent
// (this flavour on another system) the host's own source answers.
class MacPowerSource : public PowerSource {
public:
    explicit MacPowerSource(std::unique_ptr<PowerSource> hostFallback,
                            QString program = QStringLiteral("/usr/bin/pmset"));
    QString batteryReport() const override;

private:
    std::unique_ptr<PowerSource> m_fallback;
    QString m_program;
};

} // namespace platform

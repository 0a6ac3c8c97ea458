#pragma once

#include "platform/PowerSource.h"

#include <QList>
#include <optional>

namespace platform {

// The battery report built in-process from <supplyRoot> (/sys/class/power_supply), in the shape
// pmset prints, so one parser serves both systems. Peripheral batteries (a mouse's) are left out.
// A machine without a system battery reads as mains-only.
class LinuxPowerSource : public PowerSource {
public:
    // One supply as the kernel describes it.
    struct Supply {
        QString type;              // "Mains", "USB", "Battery", ...
        bool online = false;       // mains and USB supplies
        QString status;            // batteries: "Charging", "Discharging", "Full", "Not charging", "Unknown"
        int percent = -1;          // batteries; -1 when unknown
        std::optional<int> minutesRemaining; // to empty while discharging, to full while charging
    };

    explicit LinuxPowerSource(QString supplyRoot = QStringLiteral("/sys/class/power_supply"));
    QString batteryReport() const override;

    QList<Supply> readSupplies() const;
    static QString formatReport(const QList<Supply>& supplies);

private:
    QString m_root;
};

} // namespace platform

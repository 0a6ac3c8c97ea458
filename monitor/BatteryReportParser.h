#pragma once
// Reads battery charge and state out of the text of "pmset -g batt" (or text of the same shape).
// A pure function of the text and the previous values: what the text does not say keeps its
// previous value. Safe from any thread.

#include <QString>

namespace BatteryReportParser {

struct Reading {
    QString batteryB; // charge in percent, digits only ("85")
    QString batteryT; // "charging", "discharging", "AC attached", "charged", "Mac Mini" or "剩余%d小时%d分"
};

Reading parse(const QString& output, Reading previous);

} // namespace BatteryReportParser

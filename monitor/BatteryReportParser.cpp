/*
 * Turns a battery report into a charge and a state text by testing for fixed status words and
 * pulling numbers out with regular expressions. parse starts from the previous reading and runs
 * its tests in sequence, so a later one that applies overwrites what an earlier one set. When a
 * percentage and a time stand on one line, applyTime can fill both fields; otherwise the state
 * word goes into batteryT and takePercentage looks for the number.
 */
#include "monitor/BatteryReportParser.h"

#include "base/Log.h"

#include <QRegularExpression>

namespace BatteryReportParser {
namespace {

// Takes the percentage with pattern; batteryT is the caller's, set whether or not it matches.
void takePercentage(const QString& output, const QString& pattern, const QString& status, Reading* r)
{
    const QRegularExpression re(pattern);
    if (!re.isValid()) {
        blog("Error creating regex: %@", re.errorString());
        return;
    }
    const QRegularExpressionMatch m = re.match(output);
    if (!m.hasMatch()) {
        blog("No match found.");
        return;
    }
    // Only batteryB is written: status may refer to r->batteryT itself, as it does in parse's
    // calls.
    r->batteryB = m.captured(1);
    blog("Percentage: %@", r->batteryB);
    blog("Status: %@", status);
}

void applyTime(const QRegularExpressionMatch& m, Reading* r)
{
    r->batteryB = m.captured(1);
    const QString time = m.captured(2);
    blog("Battery Percentage: %@%%", r->batteryB);
    blog("Remaining Time: %@", time);
    if (!time.contains(QLatin1Char(':')))
        return;
    const QStringList parts = time.split(QLatin1Char(':'));
    // toInt drops leading zeros: "3:05" gives "剩余3小时5分".
    r->batteryT = QStringLiteral("剩余%1小时%2分").arg(parts.value(0).toInt()).arg(parts.value(1).toInt());
}

} // namespace

Reading parse(const QString& output, Reading previous)
{
    Reading r = std::move(previous);
    if (output.contains(QLatin1String("Now drawing from 'AC Power'")) && !output.contains(QLatin1Char('%'))) {
        // On mains power with no battery at all.
        r.batteryB = QStringLiteral("100");
        r.batteryT = QStringLiteral("Mac Mini");
        return r;
    }
    // The first percentage and the time after it. Lazy, so that "14:32" is not read as "4:32".
    static const QRegularExpression withTime(QStringLiteral("(\\d+)%.*?(\\d+:\\d+)"));
    const QRegularExpressionMatch m = withTime.match(output);
    const bool hasTime = m.hasMatch();
    // Plain substring tests; note that "discharging;" also contains "charging;".
    const bool charging = output.contains(QLatin1String("charging;"));
    const bool discharging = output.contains(QLatin1String("discharging;"));
    if (charging) {
        if (hasTime) {
            applyTime(m, &r);
        } else {
            r.batteryT = QStringLiteral("charging");
            // Also matches "85%; discharging; (no estimate)", because the lazy part takes in
            // "dis". The next block then corrects batteryT, so it has to come second.
            takePercentage(output, QStringLiteral("(\\d+)%.*?charging; \\(no estimate\\)"), r.batteryT, &r);
            if (discharging) {
                r.batteryT = QStringLiteral("discharging");
                takePercentage(output, QStringLiteral("(\\d+)%.*?discharging; \\(no estimate\\)"), r.batteryT,
                               &r);
            }
        }
    }
    if ((!charging || hasTime) && discharging) {
        if (hasTime) {
            applyTime(m, &r);
        } else {
            r.batteryT = QStringLiteral("discharging");
            takePercentage(output, QStringLiteral("(\\d+)%.*?discharging; \\(no estimate\\)"), r.batteryT,
                           &r);
        }
    }
    // "80%; AC attached; not charging" has no "charging;", so the blocks above leave it alone and
    // the charge "80" is taken here.
    if (output.contains(QLatin1String("AC attached;"))) {
        if (hasTime) {
            applyTime(m, &r);
        } else {
            r.batteryT = QStringLiteral("AC attached");
            takePercentage(output, QStringLiteral("(\\d+)(?=%)"), r.batteryT, &r);
        }
    }
    // Comes last and overrides the rest; the time in "100%; charged; 0:00 remaining" is not used.
    if (output.contains(QLatin1String("charged;"))) {
        r.batteryB = QStringLiteral("100");
        r.batteryT = QStringLiteral("charged");
    }
    return r;
}

} // namespace BatteryReportParser

/*
 * Turns the kernel's power supply folders into a text report in two steps. readSupplies reads one
 * folder per supply into Supply records, filling gaps from other attributes where a driver leaves
 * some out. formatReport is static and works on the records alone, so it needs no files. Unknown
 * values travel between the two as percent -1 or an empty minutesRemaining.
 */
#include "platform/linux/LinuxPowerSource.h"

#include "platform/linux/SysFile.h"

#include <QDir>

#include <cmath>

namespace platform {
namespace {

// Gives nothing for a missing value, a negative numerator or a denominator that is not positive,
// so a zero drain rate yields no estimate instead of a division by zero.
std::optional<double> ratio(std::optional<qint64> num, std::optional<qint64> den)
{
    if (!num || !den || *den <= 0 || *num < 0)
        return std::nullopt;
    return double(*num) / double(*den);
}

} // namespace

LinuxPowerSource::LinuxPowerSource(QString supplyRoot) : m_root(std::move(supplyRoot)) {}

QList<LinuxPowerSource::Supply> LinuxPowerSource::readSupplies() const
{
    QList<Supply> out;
    const QDir dir(m_root);
    // Sorting by name keeps the battery numbers in the report repeatable from one reading to the
    // next.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name);
    for (const QString& name : names) {
        const QString base = dir.filePath(name) + QLatin1Char('/');
        auto attr = [&](const char* a) { return QString::fromUtf8(SysFile::readLine(base + QLatin1String(a))); };
        auto num = [&](const char* a) { return SysFile::readInteger(base + QLatin1String(a)); };
        Supply s;
        s.type = attr("type");
        if (s.type.isEmpty())
            continue;
        if (attr("scope") == QLatin1String("Device"))
            continue; // a peripheral's battery, not the machine's
        if (s.type != QLatin1String("Battery")) {
            s.online = num("online").value_or(0) == 1;
            out.append(s);
            continue;
        }
        // A driver without this attribute counts as having its battery in place; only an explicit
        // 0 skips it.
        if (num("present").value_or(1) == 0)
            continue;
        s.status = attr("status");
        const auto energyNow = num("energy_now"), energyFull = num("energy_full"), powerNow = num("power_now");
        const auto chargeNow = num("charge_now"), chargeFull = num("charge_full"), currentNow = num("current_now");
        // The driver's own figure wins, clamped to 0..100. Otherwise energy, then charge is used:
        // 30 of 40 gives 0.75, so 75. With neither, the -1 fails the test and percent stays
        // unknown.
        if (const auto cap = num("capacity"))
            s.percent = int(qBound(qint64(0), qint64(*cap), qint64(100)));
        else if (const auto r = ratio(energyNow, energyFull).value_or(ratio(chargeNow, chargeFull).value_or(-1)); r >= 0)
            s.percent = int(qBound(0.0, std::round(r * 100), 100.0));
        // Hours left: what is there (or missing to full) over the present drain (or charge) rate.
        const bool charging = s.status == QLatin1String("Charging");
        std::optional<qint64> seconds =
            charging ? num("time_to_full_now") : num("time_to_empty_now");
        // Example: 30 Wh of 50 Wh at 10 W gives 20/10 = 2 hours while charging and 30/10 = 3 hours
        // otherwise. The absolute value is taken because a rate may carry a sign for its
        // direction.
        if (!seconds) {
            std::optional<double> hours;
            if (energyNow && energyFull)
                hours = ratio(charging ? std::optional<qint64>(*energyFull - *energyNow) : energyNow,
                              powerNow ? std::optional<qint64>(std::llabs(*powerNow)) : std::nullopt);
            else if (chargeNow && chargeFull)
                hours = ratio(charging ? std::optional<qint64>(*chargeFull - *chargeNow) : chargeNow,
                              currentNow ? std::optional<qint64>(std::llabs(*currentNow)) : std::nullopt);
            // A tiny rate gives absurdly long times; 100 hours or more counts as no estimate.
            if (hours && *hours < 100)
                seconds = qint64(*hours * 3600);
        }
        if (seconds && *seconds >= 0)
            s.minutesRemaining = int(*seconds / 60);
        out.append(s);
    }
    return out;
}

QString LinuxPowerSource::formatReport(const QList<Supply>& supplies)
{
    // A first pass over the supplies, since both the heading and the battery states depend on
    // whether any mains supply is online.
    bool mains = false, anyBattery = false;
    for (const Supply& s : supplies) {
        if (s.type == QLatin1String("Battery"))
            anyBattery = true;
        else if (s.online)
            mains = true;
    }
    // Without a system battery the machine runs on mains, whatever the supplies say.
    QString out = QStringLiteral("Now drawing from '%1'\n")
                      .arg(mains || !anyBattery ? QStringLiteral("AC Power") : QStringLiteral("Battery Power"));
    int index = 0;
    for (const Supply& s : supplies) {
        // A battery of unknown level gets no line and no number, yet it still counted for the
        // heading above.
        if (s.type != QLatin1String("Battery") || s.percent < 0)
            continue;
        // 125 minutes reads "2:05 remaining"; the minutes are padded to two digits.
        auto time = [&](const char* none) {
            if (!s.minutesRemaining)
                return QString::fromLatin1(none);
            return QStringLiteral("%1:%2 remaining")
                .arg(*s.minutesRemaining / 60)
                .arg(*s.minutesRemaining % 60, 2, 10, QLatin1Char('0'));
        };
        // "Not charging" and "Unknown" depend on mains: without it the battery must be
        // discharging, with it the battery is merely attached.
        QString state;
        if (s.status == QLatin1String("Charging"))
            state = QStringLiteral("charging; ") + time("(no estimate)");
        else if (s.status == QLatin1String("Full"))
            state = QStringLiteral("charged; 0:00 remaining");
        else if (s.status == QLatin1String("Discharging") || !mains)
            state = QStringLiteral("discharging; ") + time("(no estimate)");
        else
            state = QStringLiteral("AC attached; not charging");
        out += QStringLiteral(" -InternalBattery-%1 (id=%2)\t%3%; %4 present: true\n")
                   .arg(index)
                   .arg(index)
                   .arg(s.percent)
                   .arg(state);
        ++index;
    }
    return out;
}

QString LinuxPowerSource::batteryReport() const { return formatReport(readSupplies()); }

} // namespace platform

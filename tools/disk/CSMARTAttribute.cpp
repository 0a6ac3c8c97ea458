/*
 * Reads a drive's SMART block and picks three values out of it. GetSmartAttribute() finds the
 * drive, switches SMART on, reads once and starts the timer; each tick runs GetThreaholds(), which
 * reads again through the same interface. Both hand the data to PrintSMART(), which decodes
 * entries with reducedRawValue() and stores the results in members. A new lookup does not clear
 * those members: a decoded entry replaces them, and a failed threshold read during a refresh sets
 * the temperature to 0.
 */
#include "tools/disk/CSMARTAttribute.h"

#include "base/Log.h"
#include "platform/Platform.h"

#include <cerrno>
#include <cstring>

namespace {
// The table starts at byte 2 and holds 30 entries of 12 bytes, so it ends before byte 2 + 30 * 12
// = 362, inside the 512-byte block.
constexpr int kEntries = 30;
constexpr int kEntrySize = 12;
constexpr int kFirstEntry = 2;
} // namespace

CSMARTAttribute::CSMARTAttribute(QObject* parent) : QObject(parent)
{
    temperatureTimer.setInterval(kRefreshMs);
    connect(&temperatureTimer, &QTimer::timeout, this, &CSMARTAttribute::GetThreaholds);
}

QString CSMARTAttribute::source() const
{
    return smartIf ? smartIf->source() : QStringLiteral("none");
}

// Still names the drive when it was found without a SMART interface, because plugin is kept in
// that case.
QString CSMARTAttribute::deviceName() const
{
    return plugin ? plugin->deviceName : QString();
}

qint64 CSMARTAttribute::reducedRawValue(quint8 attributeId, const quint8* raw)
{
    // For id 9, raw bytes 10 27 00 05 00 00 (hex) build 0x05002710; the 24-bit mask drops the 05
    // and leaves 0x2710, or 10000.
    quint64 value = 0;
    for (int i = 5; i >= 0; --i) // "543210": raw[5] is the most significant byte
        value = (value << 8) | raw[i];
    blog("rawvalue is = lld%%");
    blog("attr id = %d", attributeId);
    switch (attributeId) {
    case 3:
    case 5:
    case 196:
        return qint64(value & 0xFFFF);
    case 9:
    case 240:
        return qint64(value & 0xFFFFFF);
    case 190:
    case 194:
        // The cast through quint8 to qint8 restores the sign: a low byte of 0xFB gives -5, 0x23
        // gives 35.
        return qint8(quint8(value & 0xFF));
    default:
        return qint32(quint32(value & 0xFFFFFFFF));
    }
}

void CSMARTAttribute::PrintSMART(const quint8 (&data)[kBlockSize])
{
    for (int i = 0; i < kEntries; ++i) {
        const quint8* entry = data + kFirstEntry + i * kEntrySize;
        const quint8* raw = entry + 5;
        // Id 0 matches no case, so a zeroed block changes nothing; GetThreaholds() relies on this
        // after a failed data read. If an id occurs twice, the later entry wins.
        switch (entry[0]) {
        case 194:
            blog("iTemperature begin");
            iTemperature = qint32(reducedRawValue(194, raw));
            break;
        case 12:
            blog("Power_Cycle_Count begin");
            u64PowerCycleCount = quint64(reducedRawValue(12, raw));
            break;
        case 9:
            blog("Power on hours begin");
            u64PowerOnHour = quint64(reducedRawValue(9, raw));
            break;
        default:
            break;
        }
    }
    blog("Uptime = %lld, Powercyclecount = %lld, iTemperature = %d", u64PowerOnHour, u64PowerCycleCount,
         iTemperature);
}

void CSMARTAttribute::GetSmartAttribute(const QString& bsdName)
{
    // The timer stops first and smartIf is cleared before plugin, which owns the interface it
    // points to, is released. The early returns below therefore leave the refresh off.
    temperatureTimer.stop();
    smartIf = nullptr;
    plugin.reset();
    m_reason.clear();

    const QString path = QStringLiteral("/dev/") + (bsdName.isEmpty() ? QStringLiteral("disk0") : bsdName);
    blog("pathname = %s", path);
    platform::DriveHealth& health = platform::current().driveHealth();
    // Both branches pass the bare disk name: "/dev/rdisk2" cut at 6 and "/dev/disk2" cut at 5 both
    // give "disk2". Other names are looked up by their full path.
    if (path.startsWith(QLatin1String("/dev/rdisk"))) {
        blog("IOServiceGetMatchingService");
        plugin = health.matchBsdName(path.mid(6));
    } else if (path.startsWith(QLatin1String("/dev/disk"))) {
        blog("IOServiceGetMatchingService");
        plugin = health.matchBsdName(path.mid(5));
    } else {
        blog("IORegistryEntryFromPath");
        plugin = health.entryFromPath(path);
    }
    if (!plugin) {
        errno = ENODEV;
        blog("Find this device's parent and try again");
        m_reason = QStringLiteral("no such drive: %1").arg(path);
        return;
    }
    smartIf = plugin->smart.get();
    if (!smartIf) {
        blog("Please enable smart!");
        m_reason = plugin->reason;
        return;
    }

    if (const int rc = smartIf->enableOperations()) {
        blog("SMARTEnableDisableOperations failed with %d!", rc);
        m_reason = QString::fromLocal8Bit(std::strerror(rc));
    } else {
        blog("SMARTEnableDisableOperations enable success");
        quint8 block[kBlockSize] = {};
        quint8 kept[kBlockSize];
        const int dataRc = smartIf->readData(block);
        if (dataRc)
            blog("SMARTReadData failed with %d!", dataRc);
        else
            blog("SMARTReadData success");
        // The threshold read reuses block, so the data is copied out first.
        std::memcpy(kept, block, kBlockSize);
        const int thresholdsRc = smartIf->readThresholds(block);
        if (thresholdsRc)
            blog("SMARTReadDataThresholds failed with %d!", thresholdsRc);
        else
            blog("SMARTReadDataThresholds success");
        // Values are taken only when both reads worked; if both failed, the reason names the data
        // error.
        if (dataRc == 0 && thresholdsRc == 0)
            PrintSMART(kept);
        else
            m_reason = QString::fromLocal8Bit(std::strerror(dataRc ? dataRc : thresholdsRc));
    }
    // Starts even after a failed enable or read, so a later tick can still bring values; ticks
    // leave m_reason unchanged.
    temperatureTimer.start();
}

void CSMARTAttribute::GetThreaholds()
{
    if (!smartIf)
        return;
    quint8 data[kBlockSize] = {};
    if (const int rc = smartIf->readData(data)) {
        std::memset(data, 0, kBlockSize); // what a failed read left is no data: the old values stay
        blog("SMARTReadData failed with %d!", rc);
    } else
        blog("SMARTReadData success");
    quint8 thresholds[kBlockSize] = {};
    if (const int rc = smartIf->readThresholds(thresholds)) {
        iTemperature = 0;
        blog("SMARTReadDataThresholds failed with %d!", rc);
        return;
    }
    blog("SMARTReadDataThresholds success");
    PrintSMART(data);
}

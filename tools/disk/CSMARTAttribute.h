#pragma once
// The drive-health reader: temperature, power-on hours and power-cycle count of one drive, from
// its 512-byte ATA SMART data, read once by GetSmartAttribute() and again every 60 seconds.
// Lives on the thread that calls it (its timer fires there); each read blocks that thread for one
// drive command. Owns the drive's SMART interface for its whole life.

#include "platform/DriveHealth.h"

#include <QObject>
#include <QTimer>

#include <memory>

class CSMARTAttribute : public QObject {
    Q_OBJECT
public:
    static constexpr int kBlockSize = platform::SmartInterface::kBlockSize;
    static constexpr int kRefreshMs = 60 * 1000;

    explicit CSMARTAttribute(QObject* parent = nullptr);

    // Locates the drive behind the BSD disk name (empty means "disk0"), opens SMART, reads once
    // and starts the refresh. Failures are logged and leave the values at what they were.
    void GetSmartAttribute(const QString& bsdName = QString());
    qint32 GetTemperature() const { return iTemperature; }
    quint64 GetPowerOnHour() const { return u64PowerOnHour; }
    quint64 GetPowerCycleCount() const { return u64PowerCycleCount; }
    // Takes temperature (194), power-cycle count (12) and power-on hours (9) from SMART data.
    void PrintSMART(const quint8 (&data)[kBlockSize]);
    // The refresh step the timer runs.
    void GetThreaholds();

    // The raw value of an attribute entry (6 bytes, little-endian) reduced as the attribute id
    // says: 3, 5, 196 low 16 bits; 9, 240 low 24 bits; 190, 194 a signed byte; others signed 32 bits.
    static qint64 reducedRawValue(quint8 attributeId, const quint8* raw);

    // "ata-smart" or "hwmon" once located, "none" otherwise; reason says why not.
    QString source() const;
    QString reason() const { return m_reason; }
    QString deviceName() const;
    bool isRefreshing() const { return temperatureTimer.isActive(); }

private:
    qint32 iTemperature = 0;
    quint64 u64PowerOnHour = 0;
    quint64 u64PowerCycleCount = 0;
    qint32 dummy = 0;
    std::unique_ptr<platform::SmartDrive> plugin;
    platform::SmartInterface* smartIf = nullptr;
    QTimer temperatureTimer;
    QString m_reason;
};

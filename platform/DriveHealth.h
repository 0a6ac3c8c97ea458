#pragma once
// A drive's ATA SMART interface: the 512-byte SMART READ DATA and READ THRESHOLDS blocks of the
// drive behind a disk name. Calls block for the length of one drive command; the caller owns
// every object it is given and uses it from one thread at a time.

#include <QString>
#include <QtGlobal>

#include <memory>

namespace platform {

// One opened SMART interface. Every call returns 0 on success or a status (an errno value).
// A sleeping drive is never woken: the call fails with EAGAIN instead.
class SmartInterface {
public:
    static constexpr int kBlockSize = 512;
    virtual ~SmartInterface() = default;
    virtual int enableOperations() = 0;
    virtual int readData(quint8 (&block)[kBlockSize]) = 0;
    virtual int readThresholds(quint8 (&block)[kBlockSize]) = 0;
    // Where the values come from: "ata-smart" or "hwmon".
    virtual QString source() const = 0;
};

// A located drive. smart is null when the drive offers no SMART interface we may use;
// reason then says why.
struct SmartDrive {
    QString deviceName; // the system's own name, e.g. "sda"
    std::unique_ptr<SmartInterface> smart;
    QString reason;
};

class DriveHealth {
public:
    virtual ~DriveHealth() = default;
    // By BSD disk name ("disk0"; a slice "disk0s2" means its whole disk). Null when not found.
    virtual std::unique_ptr<SmartDrive> matchBsdName(const QString& bsdName) = 0;
    // By any other path ("/dev/sda" here). Null when not found.
    virtual std::unique_ptr<SmartDrive> entryFromPath(const QString& path) = 0;
};

} // namespace platform

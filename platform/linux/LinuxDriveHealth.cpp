/*
 * Finds disks through sysfs and gives each a SMART source: ATA commands sent through the SG_IO
 * ioctl, or an hwmon temperature presented as a SMART block. Lookups by disk number or by path
 * both end in open(), which tries ATA first, then the sensor, and otherwise returns a drive
 * carrying only a reason. Both sources report errno values, where EAGAIN means the drive is asleep
 * and was left so. The runtime state in sysfs is checked before an ATA command goes out, because
 * the command itself could wake the device.
 */
#include "platform/linux/LinuxDriveHealth.h"

#include "platform/linux/SysFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr quint8 kAtaSmart = 0xB0, kAtaCheckPowerMode = 0xE5;
constexpr quint8 kSmartReadData = 0xD0, kSmartReadThresholds = 0xD1, kSmartEnable = 0xD8;

bool isRuntimeSuspended(const QString& deviceDir)
{
    // Reading this sysfs attribute does not resume the device, unlike a command sent to its node.
    return SysFile::readLine(deviceDir + QStringLiteral("/device/power/runtime_status")) == "suspended";
}

} // namespace

// Extracts the ATA status and count registers from SCSI sense data. Both outputs are written only
// when it returns true, so callers set their own starting values.
bool LinuxDriveHealth::ataReturnRegisters(const quint8* sense, int len, quint8* status, quint8* count)
{
    if (len < 8)
        return false;
    // The top bit is a validity flag in the fixed format, not part of the response code.
    const quint8 code = sense[0] & 0x7F;
    if (code == 0x72 || code == 0x73) { // descriptor format: find the ATA Status Return descriptor
        // Byte 7 counts the bytes after the 8-byte header. With sense[7] = 14 the total is 22,
        // just enough for one 14-byte ATA descriptor at offset 8; qMin keeps the walk inside what
        // was received.
        const int total = qMin(len, 8 + sense[7]);
        // A descriptor's second byte is its length without the two header bytes, so an ATA
        // descriptor (12) advances by 14. The loop bound keeps the read at i + 13 in range.
        for (int i = 8; i + 14 <= total; i += 2 + sense[i + 1]) {
            if (sense[i] == 0x09) {
                *count = sense[i + 5];
                *status = sense[i + 13];
                return true;
            }
            if (sense[i + 1] == 0)
                break;
        }
        return false;
    }
    if ((code == 0x70 || code == 0x71) && len >= 7) { // fixed format: information field
        *status = sense[4];
        *count = sense[6];
        return true;
    }
    return false;
}

namespace {

// One ATA command through ATA PASS-THROUGH(16): non-data with the registers read back, or a
// 512-byte PIO data-in. Returns 0 or an errno value.
int ataCommand(int fd, quint8 command, quint8 feature, quint8* data, quint8* countOut)
{
    quint8 cdb[16] = {};
    quint8 sense[32] = {};
    cdb[0] = 0x85;
    if (data) {
        cdb[1] = 4 << 1; // PIO data-in
        cdb[2] = 0x0E;   // from device, length in blocks, taken from the sector count
        cdb[6] = 1;
    } else {
        cdb[1] = 3 << 1; // non-data
        cdb[2] = 0x20;   // CK_COND: return the registers
    }
    cdb[4] = feature;
    // SMART commands must carry this signature in the LBA mid and high registers, or the drive
    // rejects them.
    if (command == kAtaSmart) {
        cdb[10] = 0x4F;
        cdb[12] = 0xC2;
    }
    cdb[14] = command;
    sg_io_hdr_t io;
    std::memset(&io, 0, sizeof io);
    io.interface_id = 'S';
    io.cmd_len = sizeof cdb;
    io.cmdp = cdb;
    io.mx_sb_len = sizeof sense;
    io.sbp = sense;
    io.dxfer_direction = data ? SG_DXFER_FROM_DEV : SG_DXFER_NONE;
    io.dxferp = data;
    io.dxfer_len = data ? SmartInterface::kBlockSize : 0;
    io.timeout = 15000;
    // A successful ioctl only means the request was submitted and completed; transport and drive
    // errors are reported in the header and sense data checked below.
    if (::ioctl(fd, SG_IO, &io) < 0)
        return errno;
    if (io.host_status != 0)
        return EIO;
    quint8 status = 0, count = 0;
    const bool haveRegisters = LinuxDriveHealth::ataReturnRegisters(sense, io.sb_len_wr, &status, &count);
    if (haveRegisters && (status & 0x01)) // ERR
        return EIO;
    if (!data) {
        // CK_COND makes even a successful command end with a check condition, so io.status proves
        // nothing here; missing registers are the sign of failure.
        if (!haveRegisters)
            return EIO;
        if (countOut)
            *countOut = count;
        return 0;
    }
    // A data-in command did not ask for registers, so a non-zero status without them is a failure.
    // When they are present, the ERR bit has already decided.
    if (io.status != 0 && !haveRegisters)
        return EIO;
    return 0;
}

// Owns the descriptor from construction and closes it on destruction. Enabling and both reads go
// through awake() first, so a sleeping drive yields EAGAIN instead of being spun up.
class AtaSmart : public SmartInterface {
public:
    AtaSmart(int fd, QString deviceDir) : m_fd(fd), m_deviceDir(std::move(deviceDir)) {}
    ~AtaSmart() override { ::close(m_fd); }

    // Whether the drive may be spoken to without waking it; 0 when awake.
    int awake() const
    {
        if (isRuntimeSuspended(m_deviceDir))
            return EAGAIN;
        // CHECK POWER MODE answers in the count register without spinning the drive up: 0xFF
        // (active) gives 0, 0x00 gives EAGAIN.
        quint8 mode = 0;
        if (const int rc = ataCommand(m_fd, kAtaCheckPowerMode, 0, nullptr, &mode))
            return rc;
        return mode == 0x00 || mode == 0x01 ? EAGAIN : 0; // standby
    }
    int enableOperations() override
    {
        const int rc = awake();
        return rc ? rc : ataCommand(m_fd, kAtaSmart, kSmartEnable, nullptr, nullptr);
    }
    int readData(quint8 (&block)[kBlockSize]) override { return read(kSmartReadData, block); }
    int readThresholds(quint8 (&block)[kBlockSize]) override { return read(kSmartReadThresholds, block); }
    QString source() const override { return QStringLiteral("ata-smart"); }

private:
    int read(quint8 feature, quint8 (&block)[kBlockSize])
    {
        const int rc = awake();
        return rc ? rc : ataCommand(m_fd, kAtaSmart, feature, block, nullptr);
    }
    int m_fd;
    QString m_deviceDir;
};

// Lets a plain temperature sensor stand in for SMART: there is nothing to enable, the data block
// holds one attribute and the threshold block is empty.
class HwmonSmart : public SmartInterface {
public:
    HwmonSmart(QString inputPath, QString deviceDir) : m_input(std::move(inputPath)), m_deviceDir(std::move(deviceDir)) {}
    int enableOperations() override { return 0; }
    int readData(quint8 (&block)[kBlockSize]) override
    {
        if (isRuntimeSuspended(m_deviceDir))
            return EAGAIN;
        const auto milli = SysFile::readInteger(m_input);
        if (!milli)
            return EIO;
        // hwmon reports thousandths of a degree, so 38500 becomes 38.5 and rounds to 39.
        LinuxDriveHealth::temperatureBlock(int(std::lround(double(*milli) / 1000.0)), block);
        return 0;
    }
    int readThresholds(quint8 (&block)[kBlockSize]) override
    {
        std::memset(block, 0, kBlockSize);
        return 0;
    }
    QString source() const override { return QStringLiteral("hwmon"); }

private:
    QString m_input, m_deviceDir;
};

// The drive's temperature input: hwmon "nvme" or "drivetemp" below its device.
QString hwmonInput(const QString& deviceDir)
{
    const QString device = deviceDir + QStringLiteral("/device");
    QStringList candidates;
    // Depending on the driver, hwmonN sits directly below the device or inside a folder named
    // "hwmon". The pattern matches that folder too, so it is filtered out by name.
    for (const QString& parent : {device, device + QStringLiteral("/hwmon")}) {
        const QDir dir(parent);
        for (const QString& e : dir.entryList({QStringLiteral("hwmon*")}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (e != QLatin1String("hwmon"))
                candidates << dir.filePath(e);
    }
    for (const QString& c : candidates) {
        const QByteArray name = SysFile::readLine(c + QStringLiteral("/name"));
        // The N in hwmonN is not stable, so the driver name identifies the sensor.
        if ((name == "nvme" || name == "drivetemp") && QFileInfo::exists(c + QStringLiteral("/temp1_input")))
            return c + QStringLiteral("/temp1_input");
    }
    return {};
}

} // namespace

LinuxDriveHealth::LinuxDriveHealth(QString sysRoot, QString devRoot)
    : m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot))
{
}

// Builds a SMART data block with a single attribute. The entry starts at offset 2 with its id
// (194, commonly temperature); normalised and worst values follow at +3 and +4 and the raw value
// at +5.
void LinuxDriveHealth::temperatureBlock(int celsius, quint8 (&block)[SmartInterface::kBlockSize])
{
    std::memset(block, 0, SmartInterface::kBlockSize);
    block[0] = 0x10; // data structure revision
    block[2] = 194;
    block[2 + 3] = 100;
    block[2 + 4] = 100;
    // Clamped to one signed byte: 200 is stored as 127, and -5 as 0xFB.
    block[2 + 5] = quint8(qint8(qBound(-128, celsius, 127)));
}

QStringList LinuxDriveHealth::internalDisks() const
{
    static const QRegularExpression notADrive(QStringLiteral("^(loop|ram|zram|dm-|md|sr|fd|nbd|mtd|ubi)"));
    const QDir block(m_sysRoot + QStringLiteral("/block"));
    QStringList out;
    // The name order matters: matchBsdName uses the position in this list as the disk number.
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        if (notADrive.match(name).hasMatch())
            continue;
        const QString dir = block.filePath(name);
        // A missing or unreadable attribute counts as not removable.
        if (SysFile::readInteger(dir + QStringLiteral("/removable")).value_or(0) != 0)
            continue;
        // USB hard disks often report themselves as not removable, so the resolved device path,
        // which runs through a usb bus folder, is checked as well.
        if (QFileInfo(dir).canonicalFilePath().contains(QLatin1String("/usb")))
            continue;
        out << name;
    }
    return out;
}

std::unique_ptr<SmartDrive> LinuxDriveHealth::matchBsdName(const QString& bsdName)
{
    // The slice suffix is accepted but ignored: "disk1s2" selects index 1, the second internal
    // disk.
    static const QRegularExpression bsd(QStringLiteral("^disk(\\d+)(s\\d+)?$"));
    const auto m = bsd.match(bsdName);
    if (!m.hasMatch())
        return nullptr;
    bool ok = false;
    const int index = m.captured(1).toInt(&ok);
    const QStringList disks = internalDisks();
    // ok is false when the digits overflow an int; an index past the end also gives null.
    if (!ok || index < 0 || index >= disks.size())
        return nullptr;
    return open(disks.at(index));
}

std::unique_ptr<SmartDrive> LinuxDriveHealth::entryFromPath(const QString& path)
{
    // Only the last component counts, so /dev/sda1 is looked up as "sda1", then found as
    // sda/sda1/partition and opened as sda. Names with a leading dot are refused because "." and
    // ".." would exist in the block folder. Unlike matchBsdName, this also accepts removable and
    // USB disks.
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return nullptr;
    const QDir block(m_sysRoot + QStringLiteral("/block"));
    if (QFileInfo::exists(block.filePath(name)))
        return open(name);
    // A partition: walk up to the disk that holds it.
    for (const QString& disk : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System))
        if (QFileInfo::exists(block.filePath(disk) + QLatin1Char('/') + name + QStringLiteral("/partition")))
            return open(disk);
    return nullptr;
}

// The result is never null: a drive without a source has smart unset and reason filled in.
std::unique_ptr<SmartDrive> LinuxDriveHealth::open(const QString& device) const
{
    auto drive = std::make_unique<SmartDrive>();
    drive->deviceName = device;
    const QString deviceDir = m_sysRoot + QStringLiteral("/block/") + device;
    QString reason = QStringLiteral("the drive offers no ATA SMART and no temperature sensor");
    // The kernel reports this vendor for disks behind its ATA layer; others, such as NVMe, go
    // straight to the sensor.
    if (SysFile::readLine(deviceDir + QStringLiteral("/device/vendor")) == "ATA") {
        const QByteArray node = QFile::encodeName(m_devRoot + QLatin1Char('/') + device);
        const int fd = ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            reason = QStringLiteral("cannot open %1: %2").arg(QString::fromLocal8Bit(node), QString::fromLocal8Bit(strerror(errno)));
        } else {
            auto ata = std::make_unique<AtaSmart>(fd, deviceDir);
            // A suspended drive is accepted unprobed, and standby (EAGAIN) is accepted too, since
            // the drive did answer; later reads return EAGAIN until it wakes. On other errors ata
            // goes out of scope, which closes fd, and the sensor is tried.
            const int rc = isRuntimeSuspended(deviceDir) ? 0 : ata->awake();
            if (rc == 0 || rc == EAGAIN) {
                drive->smart = std::move(ata);
                return drive;
            }
            reason = rc == EPERM || rc == EACCES ? QStringLiteral("no right to send ATA commands")
                                                 : QStringLiteral("ATA pass-through failed: %1").arg(QString::fromLocal8Bit(strerror(rc)));
        }
    }
    const QString input = hwmonInput(deviceDir);
    if (!input.isEmpty()) {
        drive->smart = std::make_unique<HwmonSmart>(input, deviceDir);
        return drive;
    }
    // The ATA failure is reported only when there is no sensor to fall back on.
    drive->reason = reason;
    return drive;
}

} // namespace platform

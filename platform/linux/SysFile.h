#pragma once
// Reads the small pseudo-files of /proc and /sys: one open, reads to the end, close. These files
// can vanish between listing and reading (a process ends, a device is unplugged): that is an
// ordinary absent value, never an error. Safe from any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace SysFile {

std::optional<QByteArray> read(const QByteArray& path);
inline std::optional<QByteArray> read(const QString& path) { return read(path.toLocal8Bit()); }
// The first line without its line end and surrounding blanks; empty when unreadable.
QByteArray readLine(const QString& path);
// A decimal integer file (sysfs attribute); absent when unreadable or not a number.
std::optional<qint64> readInteger(const QString& path);

} // namespace SysFile

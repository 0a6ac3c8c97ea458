#pragma once
// Reads the small pseudo-files of /proc and /sys: one open, reads to the end, close. These files
// can vanish between listing and reading (a process ends, a device is unplugged): that is an
// ordinary absent value, never an error. Safe from any thread.

#include <QByteArray>
#include <QString>

#include <optional>

namespace SysFile {

// How the end of a file shows. A process's stat or command line is written whole in one read when
// the buffer holds it, so a short read is its end (one call fewer per process); files of many
// records (maps, vmstat) come about a page per read and end only at an empty read.
enum class End { EmptyRead, ShortRead };

std::optional<QByteArray> read(const QByteArray& path, End end = End::EmptyRead);
inline std::optional<QByteArray> read(const QString& path) { return read(path.toLocal8Bit()); }
// The first line without its line end and surrounding blanks; empty when unreadable.
QByteArray readLine(const QString& path);
// A decimal integer file (sysfs attribute); absent when unreadable or not a number.
std::optional<qint64> readInteger(const QString& path);

} // namespace SysFile

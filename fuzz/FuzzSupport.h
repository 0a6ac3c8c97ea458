#pragma once
// What the fuzz targets share: a quiet log, a private scratch folder for the readers that take a
// folder, and the split of one input into the several texts a parser reads together.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Silences the log and points HOME and the XDG folders into the scratch folder. Called once.
void setUp();

// This process's scratch folder (created by setUp()); removed at exit.
QString scratch();

// The input cut at every NUL byte: the separate texts a reader takes (meminfo and vmstat, the
// attribute files of a sysfs folder). Missing parts are empty.
QList<QByteArray> split(const uint8_t* data, size_t size, int parts);

// Replaces the file at path (folders created as needed).
void writeFile(const QString& path, const QByteArray& bytes);

} // namespace fuzz

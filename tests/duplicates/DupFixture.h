#pragma once
// Fixture trees for the duplicate finder tests: files with given contents below a temporary
// folder, and the walk order the walker sees them in.

#include "tools/duplicates/getFileList.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace DupFixture {

// Writes root/relative (folders made as needed).
QString put(const QString& root, const QString& relative, const QByteArray& content);
// Deterministic content of the given size; equal seeds give equal bytes.
QByteArray bytes(qint64 size, quint32 seed);
// Paths of the candidates of a walk over root (hidden and system on, limit 0), in walk order.
QList<QByteArray> walkOrder(const QString& root);
QByteArray enc(const QString& path);

} // namespace DupFixture

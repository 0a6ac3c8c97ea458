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
// A walk over root as a search makes it (hidden and system on, limit 0): candidates and bundles.
void walk(const QString& root, getFileList::FileList& files, QList<QByteArray>& bundles);
// Paths of the candidates of that walk, in walk order.
QList<QByteArray> walkOrder(const QString& root);
QByteArray enc(const QString& path);

} // namespace DupFixture

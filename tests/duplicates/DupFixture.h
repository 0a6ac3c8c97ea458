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

// What a whole search (limit 0, hidden and system on) found.
struct Found {
    QList<QByteArray> files;          // the flat result
    QList<QList<QByteArray>> bundles; // bundle groups, each in group order
};
Found search(const QString& root, int threads = 0);

// prefix followed by the 8 bytes that make the CRC-64 of the whole equal target (the CRC is
// linear, so those bytes are the solution of a 64 x 64 system over GF(2)).
QByteArray withCrc(const QByteArray& prefix, uint64_t target);

// A file `levels` folders of 200-byte names below root (made relative to open folders, as the
// path is too long for one system call); returns its path. removeDeep() removes that chain.
QByteArray putDeep(const QString& root, int levels, const char* name, const QByteArray& content);
void removeDeep(const QString& root);

} // namespace DupFixture

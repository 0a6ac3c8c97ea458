#pragma once
// The duplicate search written plainly, one reference file at a time against every remaining
// candidate, with its own digests (whole reads, one byte per CRC step). A file or bundle reached by
// several paths counts once, by its first path in walk order; a listed link is never read through.
// The engine must give exactly its results.

#include <QByteArray>
#include <QList>

namespace ReferenceSearch {

struct Result {
    QList<QByteArray> files;          // the flat list: each group's matches in walk order, then its reference
    QList<QList<QByteArray>> bundles; // each group's matching bundles in order, then its reference
};

// Walks root with the product walker (hidden and system on, limit 0), then searches.
Result run(const QString& root);

} // namespace ReferenceSearch
